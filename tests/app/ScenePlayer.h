#pragma once
// A scene document played on one device the way a monitor's scene state plays it, for tests that
// count what the scene leaves on the device.
#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/MonitorScene.h"

namespace gwtest {

// How many references the device holds: every device object keeps one on its device.
ULONG DeviceReferences(IDirect3DDevice9* device);

// The document is loaded with the device current, so that every embedded picture, effect and
// mesh becomes a device object; the player leaves nothing current behind when it goes.
class ScenePlayer {
public:
    explicit ScenePlayer(IDirect3DDevice9* device) : device_(device) {}
    ~ScenePlayer();
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    bool Load(const std::vector<uint8_t>& document);
    // Draws the scene at time t. The frame before it is presented first, as the host presents
    // every frame (a device that is never presented keeps piling up the work it was given), and
    // this one stays in the back buffer for the test to read.
    void Frame(float t);
    // Plays frames from time t in steps until the first slide starts again (on the first frame:
    // starts at all), leaving t after that frame; false when it did not within 1 000 frames.
    // Comparing figures taken there compares like with like: objects make and drop device
    // objects as they appear and fade within their slide.
    bool PlayToFirstSlideStart(float& t, float step);
    MonitorScene& Scene() { return *scene_; }
    size_t SlideIndex() const;

private:
    IDirect3DDevice9* device_;
    std::unique_ptr<MonitorScene> scene_;
    bool framePending_ = false;
};

}  // namespace gwtest
