#pragma once
#include <cstdint>

#include "particles/ScreenQuad.h"

// The size of the current layer's picture and where it lies on the back buffer; written by
// the layer whenever it gets a surface size, read by constructors and render objects that
// lay themselves out in picture pixels. Each monitor keeps its own set (its picture and back
// buffer differ): the application makes the monitor's set current together with its device;
// without one the process's own set is used.
struct LayerMetrics {
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // The fit quad of the picture on the surface, scaled to the back buffer.
    ScreenQuad fitQuad;
    float backBufferPerSurfaceX = 1.0f;
    float backBufferPerSurfaceY = 1.0f;
};

LayerMetrics& CurrentLayerMetrics();
// Makes metrics current (not owned); null goes back to the process's own set.
void SetCurrentLayerMetrics(LayerMetrics* metrics);
