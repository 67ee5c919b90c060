/*
 * Carries out the edits a scene can undergo, and keeps the two stacks that undo and redo them. A
 * command changes the model in Do and keeps what Undo needs: the bytes of a field, a slide, an
 * object or a layer. CommandHistory owns the commands, runs them and passes each between its done
 * and undone stacks, so a command's Undo runs only after its Do has succeeded. The ModelChange
 * returned names the kind of edit and the item to select next.
 */
#include "maker/Commands.h"

#include <stdexcept>

#include "tools/PackError.h"

namespace maker {

// The result refers into `slots`, so the caller must keep that vector in a named variable while
// using it. Throws PackError for a field the item does not have.
const FieldSlot& SetFieldCommand::SlotIn(const std::vector<FieldSlot>& slots) const {
    const FieldSlot* slot = SceneModel::Find(slots, field_);
    if (!slot) throw gwpack::PackError("no field \"" + field_ + "\" here");
    return *slot;
}

ModelChange SetFieldCommand::Do(SceneModel& model) {
    const std::vector<FieldSlot> slots = model.SlotsOf(item_);
    const FieldSlot& slot = SlotIn(slots);
    if (!before_) {
        // The first time: the packer's conversion decides what is accepted; a refused value
        // leaves the field as it was.
        std::vector<uint8_t> before = slot.stored();
        gwpack::PackContext context = model.Context();
        gwpack::PackPlace::Scope scope(context.place, field_);
        try {
            slot.apply(value_, context);
        } catch (...) {
            slot.restore(before);
            throw;
        }
        before_ = std::move(before);
        after_ = slot.stored();
    } else {
        // A redo puts back the bytes the first run produced, without converting value_ again.
        slot.restore(after_);
    }
    return {ModelChange::Kind::Field, item_};
}

ModelChange SetFieldCommand::Undo(SceneModel& model) {
    const std::vector<FieldSlot> slots = model.SlotsOf(item_);
    SlotIn(slots).restore(*before_);
    return {ModelChange::Kind::Field, item_};
}

// Builds one SetFieldCommand per pair, all for the same item, in the order given.
SetFieldsCommand::SetFieldsCommand(ItemAddress item, std::string name, const std::vector<std::pair<std::string, Json>>& values)
    : item_(item), name_(std::move(name)) {
    parts_.reserve(values.size());
    for (const auto& [field, value] : values) parts_.emplace_back(item, field, value);
}

ModelChange SetFieldsCommand::Do(SceneModel& model) {
    size_t done = 0;
    try {
        for (; done < parts_.size(); ++done) parts_[done].Do(model);
    } catch (...) {
        while (done > 0) parts_[--done].Undo(model);
        throw;
    }
    return {ModelChange::Kind::Field, item_};
}

ModelChange SetFieldsCommand::Undo(SceneModel& model) {
    // Last to first, because a field may be named twice: set 1 to 2 and then to 3, it must go back
    // to 2 and then to 1.
    for (size_t i = parts_.size(); i > 0; --i) parts_[i - 1].Undo(model);
    return {ModelChange::Kind::Field, item_};
}

ModelChange InsertSlideCommand::Do(SceneModel& model) {
    model.InsertSlide(at_, slide_);
    return {ModelChange::Kind::Structure, {at_, ItemRole::Slide, 0}};
}

ModelChange InsertSlideCommand::Undo(SceneModel& model) {
    slide_ = model.RemoveSlide(at_);
    // Select the slide that moved into the gap, or the new last one: with three slides, taking out
    // position 2 leaves two and selects 1.
    const size_t select = at_ < model.SlideCount() ? at_ : (at_ == 0 ? 0 : at_ - 1);
    return {ModelChange::Kind::Structure, {select, ItemRole::Slide, 0}};
}

ModelChange RemoveSlideCommand::Do(SceneModel& model) {
    // The player cannot play a show without slides.
    if (model.SlideCount() <= 1) throw gwpack::PackError("a scene keeps at least one slide");
    // Undoing the insertion takes the slide out and stores it in insert_, which began with none;
    // this command's Undo inserts it again.
    return insert_.Undo(model);
}

ModelChange MoveSlideCommand::Move(SceneModel& model, size_t from, size_t to) const {
    // Checked before anything is removed, so a bad target leaves the slide in place. `to` is the
    // final position: moving 0 to 2 turns A B C into B C A, and moving 2 to 0 restores it.
    if (to >= model.SlideCount()) throw std::out_of_range("slide position");
    auto slide = model.RemoveSlide(from);
    model.InsertSlide(to, std::move(slide));
    return {ModelChange::Kind::Structure, {to, ItemRole::Slide, 0}};
}

ModelChange InsertObjectCommand::Do(SceneModel& model) {
    // Ownership passes to the model here and returns to object_ in Undo, ready for a redo.
    model.InsertObject(slide_, role_, at_, std::move(object_));
    return {ModelChange::Kind::Structure, {slide_, role_, at_}};
}

ModelChange InsertObjectCommand::Undo(SceneModel& model) {
    object_ = model.RemoveObject(slide_, role_, at_);
    // The object is gone, so the slide's layer is selected instead.
    return {ModelChange::Kind::Structure, {slide_, ItemRole::Layer, 0}};
}

ModelChange MoveObjectCommand::Move(SceneModel& model, size_t from, size_t to) const {
    if (to >= model.ObjectCount(item_.slide, item_.role)) throw std::out_of_range("object position");
    auto object = model.RemoveObject(item_.slide, item_.role, from);
    model.InsertObject(item_.slide, item_.role, to, std::move(object));
    return {ModelChange::Kind::Structure, {item_.slide, item_.role, to}};
}

ModelChange ReplaceLayerCommand::Do(SceneModel& model) {
    // A swap: layer_ then holds the layer just replaced, which is why Undo can simply call Do
    // again.
    layer_ = model.ReplaceLayer(slide_, std::move(layer_));
    return {ModelChange::Kind::Structure, {slide_, ItemRole::Layer, 0}};
}

ModelChange CommandHistory::Execute(std::unique_ptr<Command> command, SceneModel& model) {
    // Runs first, so a command that throws never enters the history and the redo stack survives.
    ModelChange change = command->Do(model);
    // The saved state lay among the undone commands about to be dropped. Saved at 3 and undone to
    // 1, a new command makes the count 2, and reaching 3 again would be a different scene.
    if (savedAt_ > static_cast<long long>(done_.size())) savedAt_ = -1;
    done_.push_back(std::move(command));
    undone_.clear();
    return change;
}

std::optional<ModelChange> CommandHistory::Undo(SceneModel& model) {
    if (done_.empty()) return std::nullopt;
    // The command changes stacks only after its Undo returns; if it throws, both stacks stay as
    // they were.
    ModelChange change = done_.back()->Undo(model);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return change;
}

std::optional<ModelChange> CommandHistory::Redo(SceneModel& model) {
    if (undone_.empty()) return std::nullopt;
    ModelChange change = undone_.back()->Do(model);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return change;
}

void CommandHistory::Clear() {
    done_.clear();
    undone_.clear();
    // Zero matches the empty done stack, so the scene counts as unmodified after this.
    savedAt_ = 0;
}

}  // namespace maker
