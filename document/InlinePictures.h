#pragma once
#include <vector>

#include "document/LinkKey.h"
#include "document/ResourceRecord.h"

class DS_DocResManager;

// Pictures that sections of an old layout carried inline, held while their document is read:
// the document's own resource manager is its last section, read after every object that names
// them, and the manager current during the read belongs to another monitor or to nobody. Each
// picture gets at once the link that will designate it, and the loader hands them all to the
// document's manager when that has been read.
class InlinePictures {
public:
    InlinePictures() = default;
    InlinePictures(const InlinePictures&) = delete;
    InlinePictures& operator=(const InlinePictures&) = delete;

    // The frames of one picture (with their delays when it is animated); the link returned
    // designates them: (module, id) of the first record, or its path and a run-time stamp.
    LinkKey Add(std::vector<ResourceRecord> frames, std::vector<float> delays);
    // Every waiting picture becomes the manager's, in the order they were read.
    void HandTo(DS_DocResManager& manager);
    size_t Count() const { return waiting_.size(); }

private:
    struct Waiting {
        LinkKey link;
        std::vector<ResourceRecord> frames;
        std::vector<float> delays;
    };
    std::vector<Waiting> waiting_;
};

// The collection of the document being loaded; null while no document is being loaded.
InlinePictures* LoadingInlinePictures();

// Makes a collection the loading one for the duration of one document load, restoring the
// previous one when it goes (also when the load throws).
class LoadingInlinePicturesScope {
public:
    explicit LoadingInlinePicturesScope(InlinePictures& pictures);
    ~LoadingInlinePicturesScope();
    LoadingInlinePicturesScope(const LoadingInlinePicturesScope&) = delete;
    LoadingInlinePicturesScope& operator=(const LoadingInlinePicturesScope&) = delete;

private:
    InlinePictures* previous_;
};
