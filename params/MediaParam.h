#pragma once
#include <windows.h>

#include <vector>

class MediaParam;

// An observer of one parameter: told after the parameter's value has changed. Controls are
// never owned by the parameter they observe; whoever created them destroys them.
class MediaControl {
public:
    MediaControl() = default;
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;
    virtual ~MediaControl() = default;

    // The observed parameter is being destroyed: forget it, never touch it again.
    virtual void Detach() {}
    // Kept for the editor's protocol; no control of the player answers yes.
    virtual bool Query() { return false; }
    // The observed value changed; source is the control that caused the change, or null.
    virtual void OnChanged(MediaControl* source) = 0;
};

// Base of every scene property: an ordered list of observing controls. The value itself lives
// in the derived types. Copying a parameter never copies its observers.
class MediaParam {
public:
    MediaParam() = default;
    MediaParam(const MediaParam&) {}
    MediaParam& operator=(const MediaParam&) { return *this; }
    // Detaches every control still observing (in list order); the controls live on.
    virtual ~MediaParam();

    // Editor hook: obtains a new value from the user and applies it. The player has no editor,
    // so the base does nothing.
    virtual void Edit(HWND parent, MediaControl* source);

    // Appends a control (a control already in the list is not added twice).
    void AddControl(MediaControl* control);
    // Removes a control; it will not be called again, even during a notification in progress.
    void RemoveControl(MediaControl* control);
    bool HasControl(const MediaControl* control) const;
    const std::vector<MediaControl*>& Controls() const { return controls_; }

    // Calls OnChanged(source) on every control in list order, skipping source itself. Controls
    // added or removed while this runs are honoured: a removed one is not called, an added
    // one waits for the next change.
    void Notify(MediaControl* source = nullptr);

private:
    std::vector<MediaControl*> controls_;
};

// A control that observes a parameter of type P. Leaves the parameter's list when destroyed
// while still attached.
template <class P>
class MediaControlT : public MediaControl {
public:
    MediaControlT() = default;
    explicit MediaControlT(P* parameter) : parameter_(parameter) {}
    ~MediaControlT() override {
        if (parameter_) parameter_->RemoveControl(this);
    }

    void Detach() override { parameter_ = nullptr; }
    void OnChanged(MediaControl*) override {}

    P* Parameter() const { return parameter_; }

protected:
    // Starts observing (appends this control to the parameter's list).
    void Observe(P* parameter) {
        parameter_ = parameter;
        if (parameter_) parameter_->AddControl(this);
    }

private:
    P* parameter_ = nullptr;
};
