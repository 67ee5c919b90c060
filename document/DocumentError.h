#pragma once
#include "host/SaverErrors.h"

// Every way a scene document can be unreadable (resource missing, a read past its end, a length
// larger than what is left, a class name no reader knows) ends the load the same way: the
// status code is thrown as the exception object, and the host shows "Could not load required
// media.". The stream carries no lengths, so no load can continue after any of these.
[[noreturn]] inline void ThrowDocumentUnreadable() {
    throw SAVER_E_MEDIANOTFOUND;
}
