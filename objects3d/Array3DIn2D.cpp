/*
 * Stores a stream of identical 3D objects and builds the render object that moves and draws them.
 * The stored fields are read or written through the constructor class, and CreateRenderObject
 * hands a copy of it to the render object. That object loads mesh and texture through the current
 * resource manager and makes one frame per object, each with its own controller. Every
 * AdvanceFrame sets the stream time and updates these frames under the model's world matrix; Draw
 * passes the one model to the renderer.
 */
#include "objects3d/Array3DIn2D.h"

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "objects3d/StreamAnimation.h"
#include "platform/Math3D.h"
#include "scene/ABRender.h"

GW_REGISTER_CONSTRUCTOR(DS_3D_in_2D_array_Constructor);

namespace {

// Whether a record names anything at all: a module resource, bytes or a file.
bool Names(const ResourceRecord& record) { return record.id != 0 || record.size > 0 || !record.path.empty(); }

}  // namespace

// No vectors are computed here: the members' initial values already fit direction 0, with (1, 0)
// along the stream and (0, -1) across it.
FlowParameters::FlowParameters() { directionBinding_.Bind(direction, &FlowParameters::OnDirectionChanged); }

FlowParameters::FlowParameters(const FlowParameters& other)
    : size(other.size),
      direction(other.direction),
      speed(other.speed),
      sway(other.sway),
      turnRate(other.turnRate),
      spin(other.spin) {
    // The binding is not copied: it must tie this object's own direction to this object, not to
    // the one copied from.
    directionBinding_.Bind(direction, &FlowParameters::OnDirectionChanged);
}

// Direction 90 turns (1, 0) into (0, 1), and the sign change makes that (0, -1), which is up in
// the picture; the vector across it becomes (-1, 0).
void FlowParameters::UpdateDirectionVectors() {
    // (1, 0, 0, 0) turned about z by the angle and by the angle + 90 degrees, then y negated
    // (picture y grows downwards).
    const float angle = static_cast<float>(direction.Value()) * 6.2831855f / 360.0f;
    const D3DXVECTOR4 unit(1.0f, 0.0f, 0.0f, 0.0f);
    D3DXMATRIX turn;
    MatrixRotationZ(&turn, angle);
    Vec4Transform(&directionVector_, &unit, &turn);
    MatrixRotationZ(&turn, angle + 1.5707964f);
    Vec4Transform(&crossVector_, &unit, &turn);
    directionVector_.y = -directionVector_.y;
    crossVector_.y = -crossVector_.y;
}

DS_3D_in_2D_array_Constructor::DS_3D_in_2D_array_Constructor() = default;

// The render object pointer is deliberately absent from this list: a copy starts with null until a
// render object of its own registers itself.
DS_3D_in_2D_array_Constructor::DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other)
    : DS_ABObj_Constructor(other),
      nameCopy_(other.nameCopy_),
      // The copy a render object owns shares the immutable bytes of the constructor's records.
      meshRecord_(other.meshRecord_.SharedCopy()),
      textureRecord_(other.textureRecord_.SharedCopy()),
      count_(other.count_),
      flow_(other.flow_) {}

DS_3D_in_2D_array_Constructor::~DS_3D_in_2D_array_Constructor() = default;

void DS_3D_in_2D_array_Constructor::ReadBody(DS_IOF_Virtual& stream, int32_t version) {
    gw::FieldReader fields(stream, version);
    Fields(fields);
    // Has to follow the fields, since the vectors are worked out from the direction just read.
    flow_.UpdateDirectionVectors();
}

void DS_3D_in_2D_array_Constructor::Write(DS_IOF_Virtual& stream) const {
    // Fields writes the copy, not the name itself, so it is refreshed before the section is
    // written. It is mutable because Write is const.
    nameCopy_ = Name();
    gw::WriteSection(*this, stream);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateRenderObject() const {
    return std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> constructor)
    : DS_ABObj(std::move(constructor)), controls_(static_cast<DS_3D_in_2D_array_Constructor*>(&Constructor())) {
    controls_->SetRenderObject(this);
    // Each record names its module's resource first, then carries bytes, then a path: a record
    // that names a module resource alone loads it too.
    if (DS_DocResManager* manager = CurrentResManager()) {
        TextureCache& cache = manager->Textures();
        if (Names(controls_->TextureRecord()))
            model_.SetTexture(cache.OwnedRecordTexture(controls_->TextureRecord()).texture.Get());
        if (Names(controls_->MeshRecord())) model_.SetMesh(cache.MeshFor(controls_->MeshRecord(), kMeshVertexSize));
    }
    // Taken after the mesh is set, so that it describes the loaded mesh. Without a resource
    // manager the model keeps its initial radius and centre.
    const DS_Frame::Sphere sphere{model_.Radius(), model_.Centre().x, model_.Centre().y, model_.Centre().z};
    model_.SetBoundingSphere(sphere);
    unsigned int count = controls_->Count().Value();
    // Only the local number is limited: a stored count of 20000 makes 5000 frames and itself stays
    // 20000.
    if (count > kMaxObjects) count = kMaxObjects;
    for (unsigned int i = 0; i < count; ++i) {
        auto object = std::make_unique<DS_Frame>();
        object->SetBoundingSphere(sphere);
        // The mesh turns about its own centre.
        object->Local()._41 = -sphere.x;
        object->Local()._42 = -sphere.y;
        object->Local()._43 = -sphere.z;
        object->SetController(std::make_unique<DS_LeafFallAnim>(controls_->Flow()));
        // The model gets a plain pointer while objects_ owns the frame. Growing the vector moves
        // the unique_ptr but not the frame, so the pointer stays valid.
        model_.AddChild(object.get());
        objects_.push_back(std::move(object));
    }
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() {
    // Members are destroyed in reverse order, objects_ before model_, so the children are detached
    // first to leave the model no pointers to deleted frames.
    model_.ClearChildren();
    // The constructor belongs to the base, which is destroyed later, so it can still be reached
    // here.
    controls_->SetRenderObject(nullptr);
}

void DS_3D_in_2D_array::Draw(DS_ABRender& renderer) { renderer.DrawModelBothSides(model_); }

void DS_3D_in_2D_array::AdvanceFrame(float localTime) {
    SetStreamTime(localTime);
    // The model's world matrix must be current before the loop, because every object's update
    // takes it as its parent.
    model_.World() = model_.Local();
    for (const auto& object : objects_) object->Update(&model_.World());
}
