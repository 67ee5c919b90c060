#include "scene/LayerMetrics.h"

LayerMetrics& CurrentLayerMetrics() {
    static LayerMetrics metrics;
    return metrics;
}
