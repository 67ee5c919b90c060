#include "document/InlinePictures.h"

#include <utility>

#include "document/DocResManager.h"

namespace {

InlinePictures* g_loadingPictures = nullptr;

LinkKey LinkDesignating(const ResourceRecord& first) {
    if (first.id != 0) return LinkKey{first.module, first.id};
    return LinkKey{first.path, NextRunTimeStamp()};
}

}  // namespace

LinkKey InlinePictures::Add(std::vector<ResourceRecord> frames, std::vector<float> delays) {
    if (frames.empty()) return LinkKey{};
    LinkKey link = LinkDesignating(frames.front());
    waiting_.push_back(Waiting{link, std::move(frames), std::move(delays)});
    return link;
}

void InlinePictures::HandTo(DS_DocResManager& manager) {
    for (const Waiting& picture : waiting_) manager.AddRecordsAs(picture.link, picture.frames, picture.delays);
    waiting_.clear();
}

InlinePictures* LoadingInlinePictures() { return g_loadingPictures; }

LoadingInlinePicturesScope::LoadingInlinePicturesScope(InlinePictures& pictures) : previous_(g_loadingPictures) {
    g_loadingPictures = &pictures;
}

LoadingInlinePicturesScope::~LoadingInlinePicturesScope() { g_loadingPictures = previous_; }
