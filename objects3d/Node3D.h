#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "particles/Frame.h"

// A 3D object's root frame that owns the frames of its parts (a butterfly's wings, a clock's
// hands); they are its children and go with it.
class DS_3DNode : public DS_Frame {
public:
    DS_Frame& AddPart(std::unique_ptr<DS_Frame> part) {
        DS_Frame& added = *part;
        parts_.push_back(std::move(part));
        AddChild(&added);
        return added;
    }

private:
    std::vector<std::unique_ptr<DS_Frame>> parts_;
};
