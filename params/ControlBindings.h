#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "params/MediaParamT.h"

// Calls a member function of its owner with the parameter's value whenever the value changes.
template <class T, class Owner>
class DS_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
public:
    using Method = void (Owner::*)(T);

    DS_FunLightCtrl(MediaParamTB<T>* parameter, Owner* owner, Method method)
        : owner_(owner), method_(method) {
        this->Observe(parameter);
    }

    void OnChanged(MediaControl*) override {
        if (this->Parameter() && owner_ && method_) (owner_->*method_)(this->Parameter()->Value());
    }

private:
    Owner* owner_;
    Method method_;
};

// Calls a member function of its owner, without arguments, whenever the value changes.
template <class Owner>
class DS_FunLightCtrl2 : public MediaControl {
public:
    using Method = void (Owner::*)();

    DS_FunLightCtrl2(MediaParam* parameter, Owner* owner, Method method)
        : owner_(owner), method_(method), parameter_(parameter) {
        if (parameter_) parameter_->AddControl(this);
    }
    ~DS_FunLightCtrl2() override {
        if (parameter_) parameter_->RemoveControl(this);
    }

    void Detach() override { parameter_ = nullptr; }
    void OnChanged(MediaControl*) override {
        if (owner_ && method_) (owner_->*method_)();
    }

    MediaParam* Parameter() const { return parameter_; }

private:
    Owner* owner_;
    Method method_;
    MediaParam* parameter_;
};

// The controls one owner object has bound to its parameters. Destroying the list destroys
// those controls (each leaves its parameter if that still exists) and, when the list was given
// ownership of the owner, the owner too.
template <class Owner>
class ControlBindings {
public:
    explicit ControlBindings(Owner* owner) : owner_(owner) {}
    explicit ControlBindings(std::unique_ptr<Owner> owned) : owner_(owned.get()), ownedOwner_(std::move(owned)) {}
    ControlBindings(const ControlBindings&) = delete;
    ControlBindings& operator=(const ControlBindings&) = delete;
    ~ControlBindings() { Clear(); }

    // Binds a method taking the value; the method is called at once with the current value.
    template <class T>
    DS_FunLightCtrl<T, Owner>& Bind(MediaParamTB<T>& parameter, void (Owner::*method)(T)) {
        auto control = std::make_unique<DS_FunLightCtrl<T, Owner>>(&parameter, owner_, method);
        auto& bound = *control;
        controls_.push_back(std::move(control));
        bound.OnChanged(nullptr);
        return bound;
    }

    // Binds a method without arguments; it is first called at the next change.
    DS_FunLightCtrl2<Owner>& Bind(MediaParam& parameter, void (Owner::*method)()) {
        auto control = std::make_unique<DS_FunLightCtrl2<Owner>>(&parameter, owner_, method);
        auto& bound = *control;
        controls_.push_back(std::move(control));
        return bound;
    }

    // Destroys every bound control, last bound first.
    void Clear() {
        while (!controls_.empty()) controls_.pop_back();
    }

    Owner* OwnerObject() const { return owner_; }
    bool OwnsOwner() const { return ownedOwner_ != nullptr; }
    std::size_t size() const { return controls_.size(); }

private:
    Owner* owner_;
    std::unique_ptr<Owner> ownedOwner_;  // destroyed after the controls (declared before them)
    std::vector<std::unique_ptr<MediaControl>> controls_;
};
