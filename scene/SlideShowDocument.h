#pragma once
#include <windows.h>

#include <cstddef>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "scene/SlideShow.h"

// A whole scene document: the slide show with its slides, layers and constructors, and the
// resource manager with the embedded files.
using SceneDocument = LoadedDocument<DS_SlideShow_Light, DS_DocResManager>;

// Reads a document from a memory block (copied once), a shared block, or resource "DDS" 107 of
// module (the program itself when null; referred to in place, so the module stays loaded while
// the document lives). On success the document's resource manager becomes the current one (the caller
// keeps the document, and so the manager, alive while it is current); on failure
// SAVER_E_MEDIANOTFOUND is thrown and the current manager stays as it was.
SceneDocument LoadSceneDocument(const void* data, size_t size);
SceneDocument LoadSceneDocument(const SharedBlock& block);
SceneDocument LoadSceneDocumentFromModule(HMODULE module = nullptr);
