#include "effects/MaskKey.h"

#include <objbase.h>

#include <cstring>

#include "document/LinkKey.h"

EffectMaskKey::EffectMaskKey() { Renew(); }

void EffectMaskKey::Renew() {
    // Without a GUID from the system the key stays null: it names no picture, which is what a
    // new effect has anyway.
    if (FAILED(CoCreateGuid(&guid_))) guid_ = GUID{};
}

void EffectMaskKey::Read(DS_IOF_Virtual& stream) {
    std::wstring text;
    stream.ReadString(text);
    const auto parsed = GuidFromString(text);
    guid_ = parsed ? *parsed : GUID{};
}

void EffectMaskKey::Write(DS_IOF_Virtual& stream) const { stream.WriteString(GuidToString(guid_)); }

bool EffectMaskKey::operator==(const EffectMaskKey& other) const {
    return std::memcmp(&guid_, &other.guid_, sizeof(GUID)) == 0;
}
