#pragma once
#include <cstddef>
#include <deque>
#include <utility>

#include "params/MediaParam.h"
#include "params/ParamCodec.h"

// A parameter holding one value of type T. Its stream form is the value alone, in the encoding
// of ParamCodec<T>; observers are never serialised.
template <class T>
class MediaParamTB : public MediaParam {
public:
    MediaParamTB() : value_(ParamDefault<T>()) {}
    explicit MediaParamTB(const T& value) : value_(value) {}
    MediaParamTB(const MediaParamTB& other) : MediaParam(other), value_(other.value_) {}
    // Takes the other's value as Set would: this parameter keeps its own observers and they
    // hear about the change.
    MediaParamTB& operator=(const MediaParamTB& other) {
        Set(other.value_);
        return *this;
    }

    const T& Value() const { return value_; }

    // Stores a different value and tells every observer; an equal value changes nothing.
    void Set(const T& value) {
        if (ParamCodec<T>::Equal(value, value_)) return;
        value_ = value;
        Notify(nullptr);
    }

    // Stores a value without telling anybody, as document readers do.
    void Store(const T& value) { value_ = value; }

    // The stream form: the raw value, stored without notification.
    void Read(DS_IOF_Virtual& stream) { ParamCodec<T>::Read(stream, value_); }
    void Write(DS_IOF_Virtual& stream) const { ParamCodec<T>::Write(stream, value_); }
    // For readers whose field is documented as "set with notification".
    void ReadAndSet(DS_IOF_Virtual& stream) {
        T value = value_;
        ParamCodec<T>::Read(stream, value);
        Set(value);
    }

private:
    T value_;
};

template <class T>
class MediaParamT;

// Base of the editor's undo controls.
class UndoCtrl : public MediaControl {
public:
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Record() = 0;
};

// The undo control embedded in every MediaParamT: keeps a snapshot of the value (refreshed on
// every change) and a bounded history the editor steps through. The player only ever refreshes
// the snapshot.
template <class T>
class UndoCtrlT : public UndoCtrl {
public:
    static constexpr std::size_t kMaxHistory = 20;

    explicit UndoCtrlT(MediaParamT<T>* owner) : owner_(owner) {}
    ~UndoCtrlT() override {
        if (owner_) owner_->RemoveControl(this);
    }

    void Detach() override { owner_ = nullptr; }
    void OnChanged(MediaControl*) override {
        if (owner_) snapshot_ = owner_->Value();
    }

    // Pushes the snapshot to the front of the history, dropping whatever had been undone.
    void Record() override {
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        history_.push_front(snapshot_);
        if (history_.size() > kMaxHistory) history_.pop_back();
        cursor_ = 0;
    }
    void Undo() override {
        if (history_.empty() || cursor_ >= history_.size()) return;
        std::swap(snapshot_, history_[cursor_]);
        ++cursor_;
        Apply();
    }
    void Redo() override {
        if (history_.empty() || cursor_ == 0) return;
        --cursor_;
        std::swap(snapshot_, history_[cursor_]);
        Apply();
    }

    const T& Snapshot() const { return snapshot_; }
    const std::deque<T>& History() const { return history_; }
    std::size_t Cursor() const { return cursor_; }
    MediaParamT<T>* Owner() const { return owner_; }

private:
    // Brings the owner to the snapshot, telling everybody but this control.
    void Apply() {
        if (!owner_ || ParamCodec<T>::Equal(snapshot_, owner_->Value())) return;
        owner_->Store(snapshot_);
        owner_->Notify(this);
    }

    T snapshot_ = ParamDefault<T>();
    MediaParamT<T>* owner_;
    std::deque<T> history_;
    std::size_t cursor_ = 0;  // index into history_; history_.size() is the end
};

// A parameter with its own undo control, always the first control in its list.
template <class T>
class MediaParamT : public MediaParamTB<T> {
public:
    MediaParamT() : undo_(this) { AttachUndo(); }
    explicit MediaParamT(const T& value) : MediaParamTB<T>(value), undo_(this) { AttachUndo(); }
    MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other), undo_(this) { AttachUndo(); }
    MediaParamT& operator=(const MediaParamT& other) {
        MediaParamTB<T>::operator=(other);
        return *this;
    }

    UndoCtrlT<T>& Undo() { return undo_; }
    const UndoCtrlT<T>& Undo() const { return undo_; }

private:
    void AttachUndo() {
        this->AddControl(&undo_);
        undo_.OnChanged(nullptr);
    }

    UndoCtrlT<T> undo_;
};
