#pragma once
#include <windows.h>

#include <string>

#include "document/Stream.h"

// The identity of a screen effect: the GUID under which the document's resource manager keeps
// the effect's mask picture. Stream form: the GUID as its 38-character braced text. A text that
// is no GUID names no picture: the key reads as the null GUID, which no stored picture has.
class EffectMaskKey {
public:
    // A fresh GUID.
    EffectMaskKey();
    explicit EffectMaskKey(const GUID& guid) : guid_(guid) {}

    const GUID& Guid() const { return guid_; }
    void Assign(const GUID& guid) { guid_ = guid; }
    void Renew();

    void Read(DS_IOF_Virtual& stream);
    void Write(DS_IOF_Virtual& stream) const;

    bool operator==(const EffectMaskKey& other) const;

private:
    GUID guid_{};
};
