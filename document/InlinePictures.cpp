/*
 * Holds inline pictures under links fixed at once, then passes them to a manager in arrival order,
 * while a global pointer names the collection now loading.
 */
#include "document/InlinePictures.h"

#include <utility>

#include "document/DocResManager.h"
#include "document/FileLink.h"

namespace {

InlinePictures* g_loadingPictures = nullptr;

}  // namespace

LinkKey InlinePictures::Add(std::vector<ResourceRecord> frames, std::vector<float> delays) {
    // A picture without frames is not queued and gets the default key, an empty path with stamp 0.
    if (frames.empty()) return LinkKey{};
    // The link a record makes: (module, id), or its path and a run-time stamp.
    LinkKey link = DS_FileLink3(frames.front()).Key();
    waiting_.push_back(Waiting{link, std::move(frames), std::move(delays)});
    return link;
}

void InlinePictures::HandTo(DS_DocResManager& manager) {
    for (const Waiting& picture : waiting_) manager.AddRecordsAs(picture.link, picture.frames, picture.delays);
    // Emptying the list keeps a second call from adding the same pictures again.
    waiting_.clear();
}

InlinePictures* LoadingInlinePictures() { return g_loadingPictures; }

LoadingInlinePicturesScope::LoadingInlinePicturesScope(InlinePictures& pictures) : previous_(g_loadingPictures) {
    g_loadingPictures = &pictures;
}

LoadingInlinePicturesScope::~LoadingInlinePicturesScope() { g_loadingPictures = previous_; }
