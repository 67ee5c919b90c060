/*
 * Keeps a non-owning pointer to the metrics in force, with a process-wide set, built on first use,
 * behind it.
 */
#include "scene/LayerMetrics.h"

namespace {
LayerMetrics* g_monitorMetrics = nullptr;
}

LayerMetrics& CurrentLayerMetrics() {
    if (g_monitorMetrics) return *g_monitorMetrics;
    static LayerMetrics metrics;
    return metrics;
}

void SetCurrentLayerMetrics(LayerMetrics* metrics) { g_monitorMetrics = metrics; }
