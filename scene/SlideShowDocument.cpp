#include "scene/SlideShowDocument.h"

#include "layers/Light2D.h"

namespace {

SceneDocument MadeCurrent(SceneDocument document) {
    SetCurrentResManager(document.resources.get());
    return document;
}

}  // namespace

SceneDocument LoadSceneDocument(const void* data, size_t size) {
    // The manager's constructor makes its texture cache the current one; a failed load must
    // not leave that behind.
    DS_DocResManager* const previous = CurrentResManager();
    try {
        return MadeCurrent(LoadDocument<DS_SlideShow_Light, DS_DocResManager>(data, size));
    } catch (...) {
        SetCurrentResManager(previous);
        throw;
    }
}

SceneDocument LoadSceneDocumentFromModule(HMODULE module) {
    const DocumentBlock block = FindDocumentResource(module);
    return LoadSceneDocument(block.data, block.size);
}
