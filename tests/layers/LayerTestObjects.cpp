/*
 * Registers the rectangle and mirror constructors with the reader registry.
 */
#include "tests/layers/LayerTestObjects.h"

#include "document/ReaderRegistry.h"

using layertest::Test_MirrorConstructor;
using layertest::Test_RectConstructor;

// The using-declarations above allow unqualified names here.
GW_REGISTER_CONSTRUCTOR(Test_RectConstructor);
GW_REGISTER_CONSTRUCTOR(Test_MirrorConstructor);
