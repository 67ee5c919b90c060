#pragma once
#include "document/Stream.h"

// Base of every object stored in a scene document. Reading is not virtual: each class's reader
// runs from its factory (ReaderRegistry.h) or from the section that holds it. Writing is: an
// item writes its own class header (name and current version) and then its fields, exactly as
// its reader consumes them, usually as `gw::WriteSection(*this, stream)`.
class DS_IOF_Item {
public:
    virtual ~DS_IOF_Item() = default;
    virtual void Write(DS_IOF_Virtual& stream) const = 0;
};
