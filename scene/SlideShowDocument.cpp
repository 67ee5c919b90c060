#include "scene/SlideShowDocument.h"

#include "layers/Light2D.h"

namespace {

SceneDocument MadeCurrent(SceneDocument document) {
    SetCurrentResManager(document.resources.get());
    return document;
}

}  // namespace

SceneDocument LoadSceneDocument(const SharedBlock& block) {
    // The manager's constructor makes its texture cache the current one; a failed load must
    // not leave that behind.
    DS_DocResManager* const previous = CurrentResManager();
    try {
        return MadeCurrent(LoadDocument<DS_SlideShow_Light, DS_DocResManager>(block));
    } catch (...) {
        SetCurrentResManager(previous);
        throw;
    }
}

SceneDocument LoadSceneDocument(const void* data, size_t size) {
    if (!data || size == 0) return LoadSceneDocument(SharedBlock{});
    return LoadSceneDocument(SharedBlock::CopyOf(data, size));
}

SceneDocument LoadSceneDocumentFromModule(HMODULE module) {
    // FindDocumentResource throws before anything is made current.
    return LoadSceneDocument(SharedBlockOf(FindDocumentResource(module)));
}
