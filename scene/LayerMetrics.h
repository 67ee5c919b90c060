#pragma once
#include <cstdint>

#include "particles/ScreenQuad.h"

// The size of the current layer's picture and where it lies on the back buffer; written by
// the layer whenever it gets a surface size, read by constructors and render objects that
// lay themselves out in picture pixels. One set for the process: the layer of the monitor
// being drawn sets it when its slide becomes current.
struct LayerMetrics {
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // The fit quad of the picture on the surface, scaled to the back buffer.
    ScreenQuad fitQuad;
    float backBufferPerSurfaceX = 1.0f;
    float backBufferPerSurfaceY = 1.0f;
};

LayerMetrics& CurrentLayerMetrics();
