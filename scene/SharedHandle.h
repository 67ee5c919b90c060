#pragma once
#include <memory>

// The reference-counted owning handle through which a slide show holds its slides, a slide its
// layer and its render objects: copies share the object, the last one to go deletes it through
// its virtual destructor. A handle may be empty.
template <class T>
using SharedHandle = std::shared_ptr<T>;
