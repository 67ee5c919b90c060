#pragma once
#include "document/Stream.h"

// A parameter field whose stored value is taken with Set (so its observers hear of a change)
// instead of being stored silently, as most readers do. Used in a field list as
//     auto zoom = SetWhenRead(zoom_); v(L"Zoom", zoom);
template <class P>
class SetWhenReadField {
public:
    explicit SetWhenReadField(P& parameter) : parameter_(&parameter) {}
    void Read(DS_IOF_Virtual& stream) { parameter_->ReadAndSet(stream); }
    void Write(DS_IOF_Virtual& stream) const { parameter_->Write(stream); }
    // The parameter itself: the wrapper lives only while a list is walked.
    P& Parameter() const { return *parameter_; }

private:
    P* parameter_;
};

template <class P>
SetWhenReadField<P> SetWhenRead(P& parameter) {
    return SetWhenReadField<P>(parameter);
}
