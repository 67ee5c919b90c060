/*
 * Registers three test constructors for reading from documents and keeps the one log that the tone
 * objects append to.
 */
#include "tests/scene/SlideShowTestObjects.h"

#include "document/ReaderRegistry.h"

using layertest::Test_MirrorConstructor;
using layertest::Test_RectConstructor;
using slidetest::Test_ToneConstructor;

GW_REGISTER_CONSTRUCTOR(Test_RectConstructor);
GW_REGISTER_CONSTRUCTOR(Test_MirrorConstructor);
GW_REGISTER_CONSTRUCTOR(Test_ToneConstructor);

namespace slidetest {

std::vector<std::pair<std::wstring, bool>>& ToneLog() {
    // One list lives for the whole process, so entries from earlier tests stay until a caller
    // clears it.
    static std::vector<std::pair<std::wstring, bool>> log;
    return log;
}

std::unique_ptr<DS_ABObj> Test_ToneConstructor::CreateRenderObject() const {
    return std::make_unique<Test_ToneObject>(Clone());
}

}  // namespace slidetest
