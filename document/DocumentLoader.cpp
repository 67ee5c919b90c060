/*
 * Finds the embedded document and reads just its opening; the block handed back points into the
 * module's own mapped resource, and both functions throw rather than return a partial result.
 */
#include "document/DocumentLoader.h"

DocumentBlock FindDocumentResource(HMODULE module) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kDocumentResourceId), kDocumentResourceType);
    if (!found) ThrowDocumentUnreadable();
    const DWORD size = SizeofResource(module, found);
    if (size == 0) ThrowDocumentUnreadable();
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) ThrowDocumentUnreadable();
    const void* data = LockResource(loaded);
    if (!data) ThrowDocumentUnreadable();
    return DocumentBlock{data, size};
}

DocumentOutline ReadDocumentOutline(const void* data, size_t size) {
    if (!data || size == 0) ThrowDocumentUnreadable();
    ResourceBuffer buffer(data, size);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    DocumentOutline outline;
    // The stream is sequential, so the header string has to be consumed before the class header.
    stream.ReadString(outline.header);
    outline.root = ReadClassHeader(stream);
    return outline;
}
