#pragma once
// The scene document loader. The document is resource "DDS" 107 of the program: a header string
// ("QRT v 4.0.0", accepted whatever it says), the root slide-show section and the resource
// manager section, nothing after. The embedded files' bytes are not copied out of the block:
// records refer to it, so every draw unit that loads the document holds the same bytes. A
// module's locked resource is referred to in place (the module must stay loaded while any
// document read from it lives, as the program and its benchmarks keep theirs); a caller's
// memory block is copied once into a shared block of its own.
//
// The two top-level classes are template arguments. The program's documents are read through
// LoadSceneDocument (scene/SlideShowDocument.h), which instantiates
//     LoadDocument<DS_SlideShow_Light, DS_DocResManager>(data, size)
// and, only when the load succeeded, makes document.resources the current resource manager, so
// a failed load leaves the current one as it was. Each class is read with gw::ReadBody after
// its class header (name ignored, version passed on): a Fields list or its own ReadBody.
// Any unreadable document throws SAVER_E_MEDIANOTFOUND (DocumentError.h).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "document/ClassHeader.h"
#include "document/DocResManager.h"
#include "document/DocumentError.h"
#include "document/FieldList.h"
#include "document/InlinePictures.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"

// A located document: the locked bytes of a resource, valid while its module stays loaded.
struct DocumentBlock {
    const void* data = nullptr;
    size_t size = 0;
};

constexpr const wchar_t* kDocumentResourceType = L"DDS";
constexpr WORD kDocumentResourceId = 107;

// Finds, loads and locks "DDS" 107 of module (the program itself when null). Missing, empty or
// unloadable: throws SAVER_E_MEDIANOTFOUND.
DocumentBlock FindDocumentResource(HMODULE module = nullptr);

// What a document says about itself before its body: for tools that identify documents.
struct DocumentOutline {
    std::wstring header;
    ClassHeader root;
};

DocumentOutline ReadDocumentOutline(const void* data, size_t size);

template <class Root, class Resources>
struct LoadedDocument {
    std::wstring header;
    std::unique_ptr<Root> root;
    std::unique_ptr<Resources> resources;
};

// Reads a whole document from a shared block: the records' bytes are views into it.
template <class Root, class Resources>
LoadedDocument<Root, Resources> LoadDocument(const SharedBlock& block) {
    if (!block.data || block.size == 0) ThrowDocumentUnreadable();
    ResourceBuffer buffer(block);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    LoadedDocument<Root, Resources> document;
    // Pictures that old sections carry inline wait for the document's own manager, which comes
    // last (whatever manager is current meanwhile belongs to another monitor, or to nobody).
    InlinePictures inlinePictures;
    LoadingInlinePicturesScope loading(inlinePictures);
    stream.ReadString(document.header);
    document.root = gw::ReadFixedSection<Root>(stream);
    document.resources = gw::ReadFixedSection<Resources>(stream);
    if constexpr (std::is_base_of_v<DS_DocResManager, Resources>) inlinePictures.HandTo(*document.resources);
    return document;
}

// Reads a whole document from a memory block the caller may free afterwards (the packer's and
// the tests' entry point): the block is copied once and the records share the copy.
template <class Root, class Resources>
LoadedDocument<Root, Resources> LoadDocument(const void* data, size_t size) {
    if (!data || size == 0) ThrowDocumentUnreadable();
    return LoadDocument<Root, Resources>(SharedBlock::CopyOf(data, size));
}

// The module's document, read in place (see above: the module outlives the document).
inline SharedBlock SharedBlockOf(const DocumentBlock& block) { return SharedBlock{block.data, block.size, nullptr}; }

template <class Root, class Resources>
LoadedDocument<Root, Resources> LoadDocumentFromModule(HMODULE module = nullptr) {
    return LoadDocument<Root, Resources>(SharedBlockOf(FindDocumentResource(module)));
}
