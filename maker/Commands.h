#pragma once
// Every edit of the scene is a command: done once, then undone and redone any number of times.
// Commands change the model only; what changed is reported so that the window and the preview
// follow (commands -> model -> views).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maker/SceneModel.h"

namespace maker {

// What an edit touched: one field of one item (the preview rebuilds that item), or the
// structure (slides, objects, layers, files: the preview reloads).
struct ModelChange {
    enum class Kind { Field, Structure };
    Kind kind = Kind::Structure;
    ItemAddress item;  // the item to select afterwards
};

class Command {
public:
    virtual ~Command() = default;
    // Throws PackError, leaving the model as it was, when the edit cannot be made.
    virtual ModelChange Do(SceneModel& model) = 0;
    virtual ModelChange Undo(SceneModel& model) = 0;
    virtual std::string Name() const = 0;
};

// A field set to a value written as in a description ("#FF0000", 40, {"Common": 5}...).
class SetFieldCommand final : public Command {
public:
    SetFieldCommand(ItemAddress item, std::string field, Json value)
        : item_(item), field_(std::move(field)), value_(std::move(value)) {}
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override;
    std::string Name() const override { return "Change " + field_; }

private:
    const FieldSlot& SlotIn(const std::vector<FieldSlot>& slots) const;

    ItemAddress item_;
    std::string field_;
    Json value_;
    std::optional<std::vector<uint8_t>> before_;
    std::vector<uint8_t> after_;
};

// Several fields of one item set together as one edit (a point or a rectangle dragged on the
// preview): done in order, and when one is refused, those done before it are undone.
class SetFieldsCommand final : public Command {
public:
    SetFieldsCommand(ItemAddress item, std::string name, const std::vector<std::pair<std::string, Json>>& values);
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override;
    std::string Name() const override { return name_; }

private:
    ItemAddress item_;
    std::string name_;
    std::vector<SetFieldCommand> parts_;
};

// A slide put in (a new one, a copy) or taken out; taking out is putting in undone.
class InsertSlideCommand final : public Command {
public:
    InsertSlideCommand(size_t at, SharedHandle<DS_SlideContainer> slide) : at_(at), slide_(std::move(slide)) {}
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override;
    std::string Name() const override { return "Add slide"; }

private:
    size_t at_;
    SharedHandle<DS_SlideContainer> slide_;
};

class RemoveSlideCommand final : public Command {
public:
    explicit RemoveSlideCommand(size_t at) : insert_(at, nullptr) {}
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override { return insert_.Do(model); }
    std::string Name() const override { return "Delete slide"; }

private:
    InsertSlideCommand insert_;  // the slide it takes out, put back
};

// Something moved from one position of its list to another; undone, it moves back.
class MoveWithinListCommand : public Command {
public:
    ModelChange Do(SceneModel& model) override { return Move(model, from_, to_); }
    ModelChange Undo(SceneModel& model) override { return Move(model, to_, from_); }

protected:
    MoveWithinListCommand(size_t from, size_t to) : from_(from), to_(to) {}
    // Throws std::out_of_range, leaving the model as it was, for a position not in the list.
    virtual ModelChange Move(SceneModel& model, size_t from, size_t to) const = 0;

private:
    size_t from_;
    size_t to_;
};

class MoveSlideCommand final : public MoveWithinListCommand {
public:
    MoveSlideCommand(size_t from, size_t to) : MoveWithinListCommand(from, to) {}
    std::string Name() const override { return "Move slide"; }

private:
    ModelChange Move(SceneModel& model, size_t from, size_t to) const override;
};

class InsertObjectCommand final : public Command {
public:
    InsertObjectCommand(size_t slide, ItemRole role, size_t at, std::unique_ptr<DS_ABObj_Constructor> object)
        : slide_(slide), role_(role), at_(at), object_(std::move(object)) {}
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override;
    std::string Name() const override { return "Add object"; }

private:
    size_t slide_;
    ItemRole role_;
    size_t at_;
    std::unique_ptr<DS_ABObj_Constructor> object_;
};

// Taking out is putting in undone.
class RemoveObjectCommand final : public Command {
public:
    explicit RemoveObjectCommand(ItemAddress item) : insert_(item.slide, item.role, item.index, nullptr) {}
    ModelChange Do(SceneModel& model) override { return insert_.Undo(model); }
    ModelChange Undo(SceneModel& model) override { return insert_.Do(model); }
    std::string Name() const override { return "Delete object"; }

private:
    InsertObjectCommand insert_;  // the object it takes out, put back
};

// Within its list (the drawing order).
class MoveObjectCommand final : public MoveWithinListCommand {
public:
    MoveObjectCommand(ItemAddress item, size_t to) : MoveWithinListCommand(item.index, to), item_(item) {}
    std::string Name() const override { return "Move object"; }

private:
    ModelChange Move(SceneModel& model, size_t from, size_t to) const override;
    ItemAddress item_;  // its slide and list
};

// Another layer (class) for a slide.
class ReplaceLayerCommand final : public Command {
public:
    ReplaceLayerCommand(size_t slide, SharedHandle<DS_2D_Light> layer) : slide_(slide), layer_(std::move(layer)) {}
    ModelChange Do(SceneModel& model) override;
    ModelChange Undo(SceneModel& model) override { return Do(model); }
    std::string Name() const override { return "Change layer"; }

private:
    size_t slide_;
    SharedHandle<DS_2D_Light> layer_;
};

// Done commands and undone ones; a new command forgets what was undone. Remembers which state
// was saved, so that undoing back to it clears the modified mark.
class CommandHistory {
public:
    ModelChange Execute(std::unique_ptr<Command> command, SceneModel& model);
    std::optional<ModelChange> Undo(SceneModel& model);
    std::optional<ModelChange> Redo(SceneModel& model);
    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    std::string UndoName() const { return done_.empty() ? std::string() : done_.back()->Name(); }
    std::string RedoName() const { return undone_.empty() ? std::string() : undone_.back()->Name(); }

    bool Modified() const { return savedAt_ != static_cast<long long>(done_.size()); }
    void MarkSaved() { savedAt_ = static_cast<long long>(done_.size()); }
    void Clear();

private:
    std::vector<std::unique_ptr<Command>> done_;
    std::vector<std::unique_ptr<Command>> undone_;
    long long savedAt_ = 0;  // -1: the saved state can no longer be reached
};

}  // namespace maker
