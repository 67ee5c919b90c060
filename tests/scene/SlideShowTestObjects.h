#pragma once
// Test objects for slide-show tests: the layer tests' rectangle and mirror objects (shared
// header) and a sound stand-in that records when it is switched on and off.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/layers/LayerTestObjects.h"

namespace slidetest {

// (constructor name, active) in the order SetActive was called, across every tone object.
std::vector<std::pair<std::wstring, bool>>& ToneLog();

class Test_ToneConstructor : public DS_ABObj_Constructor {
public:
    static constexpr const wchar_t* kClassName = L"Test_ToneConstructor";
    static constexpr int32_t kCurrentVersion = 1;

    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<DS_ABObj_Constructor&>(*this));
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
    std::unique_ptr<DS_ABObj> CreateRenderObject() const override;
    std::unique_ptr<DS_ABObj_Constructor> Clone() const override { return CloneConstructor(*this); }
};

class Test_ToneObject : public DS_ABObj {
public:
    using DS_ABObj::DS_ABObj;
    void Draw(DS_ABRender&) override {}
    void AdvanceFrame(float localTime) override { lastLocalTime = localTime; }
    void SetActive(bool active) override {
        DS_ABObj::SetActive(active);
        ToneLog().emplace_back(Constructor().Name(), active);
    }
    int32_t Kind() const override { return kKindSound; }

    float lastLocalTime = -1.0f;
};

}  // namespace slidetest
