/*
 * Passes transforms down a tree of frames, each applying its own matrix before its parent's, so a
 * parent's world matrix must be finished before its children update.
 */
#include "particles/Frame.h"

#include "platform/Math3D.h"

DS_Frame::DS_Frame() {
    MatrixIdentity(&world_);
    MatrixIdentity(&local_);
}

DS_Frame::~DS_Frame() = default;

void DS_Frame::Update(const D3DXMATRIX* parentWorld) {
    if (controller_) {
        controller_->ComputeWorld(*this, world_);
    } else {
        world_ = local_;
    }
    if (parentWorld) MatrixMultiply(&world_, &world_, parentWorld);
    for (DS_Frame* child : children_) {
        if (child) child->Update(&world_);
    }
}
