/*
 * Pins down how parameters and the controls watching them work together: who is told of a change,
 * in which order, and who is left out. Set passes a new value along the parameter's control list
 * through OnChanged, Store changes the value silently, and ControlBindings turns an owner's
 * methods into such controls. Parameter and control are linked both ways, so the tests destroy
 * them in either order and even during a notification. The last tests drive the undo control,
 * whose snapshot is refreshed by notification and whose history grows through Record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "params/ControlBindings.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

namespace {

// Appends its name to a shared log whenever it is told of a change.
class LoggingControl : public MediaControlT<MediaParam> {
public:
    // The log is kept by reference and must outlive the control, which is why the tests declare it
    // first.
    LoggingControl(MediaParam& parameter, std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {
        // Joins the end of the parameter's list, so the order of construction is the order of
        // calls.
        Observe(&parameter);
    }
    void OnChanged(MediaControl* source) override {
        log_.push_back(name_);
        lastSource = source;
    }
    // The control that caused the last change, null for a plain Set. It also starts as null, so
    // null alone does not prove that a call arrived; the log does.
    MediaControl* lastSource = nullptr;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// An owner whose methods the binding tests call.
struct Owner {
    std::vector<int> received;
    int plainCalls = 0;
    // A binding to this method also calls it once during Bind, unlike one to Changed.
    void TakeValue(int v) { received.push_back(v); }
    void Changed() { ++plainCalls; }
};

TEST(ParamModel, SetNotifiesEveryControlOnceInListOrderUndoFirst) {
    std::vector<std::string> log;
    MediaParamT<int> param(5);
    LoggingControl a(param, log, "a"), b(param, log, "b");

    ASSERT_EQ(param.Controls().size(), 3u);
    EXPECT_EQ(param.Controls()[0], &param.Undo());

    param.Set(5);  // the stored value: nobody hears
    EXPECT_TRUE(log.empty());

    param.Set(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // The undo control was told as well and moved its snapshot from 5 to 7.
    EXPECT_EQ(param.Undo().Snapshot(), 7);
    EXPECT_EQ(a.lastSource, nullptr);
}

TEST(ParamModel, NotifySkipsExactlyTheSourceControl) {
    std::vector<std::string> log;
    // This type comes without an undo control, so the list holds just a, b and c.
    MediaParamTB<int> param;
    LoggingControl a(param, log, "a"), b(param, log, "b"), c(param, log, "c");
    // Naming b as the source leaves it out, so a control that makes a change does not react to
    // itself; the others receive b as the origin.
    param.Notify(&b);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(a.lastSource, &b);
}

TEST(ParamModel, StoreAndReadNeverNotify) {
    std::vector<std::string> log;
    MediaParamT<unsigned int> param(1);
    LoggingControl a(param, log, "a");
    param.Store(9);
    EXPECT_EQ(param.Value(), 9u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(param.Undo().Snapshot(), 1u);  // the snapshot too is only refreshed by notification
}

TEST(ParamModel, RemovedControlIsNotCalled) {
    std::vector<std::string> log;
    MediaParamTB<int> param;
    LoggingControl a(param, log, "a");
    {
        LoggingControl b(param, log, "b");
    }
    // The other control left the list through its destructor at the end of the block. This one is
    // taken out by hand while alive, so its destructor later runs for a control no longer listed.
    param.RemoveControl(&a);
    param.Set(1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(param.Controls().empty());
}

// A control that, when told, destroys the control after it (as an owner tearing down would).
class DestroyingControl : public MediaControlT<MediaParam> {
public:
    DestroyingControl(MediaParam& p, std::unique_ptr<LoggingControl>& victim) : victim_(victim) { Observe(&p); }
    void OnChanged(MediaControl*) override { victim_.reset(); }

private:
    std::unique_ptr<LoggingControl>& victim_;
};

TEST(ParamModel, ControlDestroyedDuringNotificationIsNotCalled) {
    std::vector<std::string> log;
    MediaParamTB<int> param;
    std::unique_ptr<LoggingControl> victim;
    DestroyingControl killer(param, victim);
    // Created after the killer so that it stands behind it in the list and would be the next one
    // called.
    victim = std::make_unique<LoggingControl>(param, log, "victim");
    param.Set(3);
    EXPECT_TRUE(log.empty());
    // Only the killer is left. The walk through the list has to cope with entries that vanish
    // while it is under way.
    EXPECT_EQ(param.Controls().size(), 1u);
}

// A control that reacts by setting another parameter: that parameter's observers run at once.
class ForwardingControl : public MediaControlT<MediaParamTB<int>> {
public:
    ForwardingControl(MediaParamTB<int>& from, MediaParamTB<int>& to, std::vector<std::string>& log)
        : to_(to), log_(log) {
        Observe(&from);
    }
    void OnChanged(MediaControl*) override {
        log_.push_back("forward");
        // Set returns only after the other parameter's controls have run, so their log entries
        // fall between the two written here.
        to_.Set(Parameter()->Value() * 10);
        log_.push_back("forward done");
    }

private:
    MediaParamTB<int>& to_;
    std::vector<std::string>& log_;
};

TEST(ParamModel, ChainedChangesAreNotifiedDepthFirst) {
    std::vector<std::string> log;
    MediaParamTB<int> first, second;
    ForwardingControl forward(first, second, log);
    LoggingControl afterForward(first, log, "first's second control");
    LoggingControl onSecond(second, log, "second");
    first.Set(2);
    // The remaining control of the first parameter has to wait until the nested change is
    // finished. The value passed on is 2 × 10 = 20.
    EXPECT_EQ(log, (std::vector<std::string>{"forward", "second", "forward done", "first's second control"}));
    EXPECT_EQ(second.Value(), 20);
}

TEST(ParamModel, ParameterDestroyedFirstDetachesItsControls) {
    std::vector<std::string> log;
    auto param = std::make_unique<MediaParamT<int>>(1);
    LoggingControl a(*param, log, "a");
    Owner owner;
    auto bindings = std::make_unique<ControlBindings<Owner>>(&owner);
    // Bind returns a reference to the control that the bindings hold, so its link can still be
    // inspected after the parameter is gone, until the bindings are reset.
    auto& withValue = bindings->Bind(*param, &Owner::TakeValue);
    auto& plain = bindings->Bind(*param, &Owner::Changed);
    param.reset();
    EXPECT_EQ(a.Parameter(), nullptr);
    EXPECT_EQ(withValue.Parameter(), nullptr);
    EXPECT_EQ(plain.Parameter(), nullptr);
    // Destroying the detached controls must not reach for the freed parameter.
    bindings.reset();
    EXPECT_EQ(owner.plainCalls, 0);
}

TEST(ParamModel, BindingWithArgumentCallsAtOnceWithoutArgumentWaits) {
    MediaParamT<int> param(42);
    Owner owner;
    ControlBindings<Owner> bindings(&owner);
    bindings.Bind(param, &Owner::TakeValue);
    bindings.Bind(param, &Owner::Changed);
    EXPECT_EQ(owner.received, (std::vector<int>{42}));
    EXPECT_EQ(owner.plainCalls, 0);

    param.Set(43);
    EXPECT_EQ(owner.received, (std::vector<int>{42, 43}));
    EXPECT_EQ(owner.plainCalls, 1);
    // Bound controls come after the undo control, in binding order.
    ASSERT_EQ(param.Controls().size(), 3u);
    EXPECT_EQ(param.Controls()[0], &param.Undo());
}

TEST(ParamModel, DestroyingBindingsUnregistersTheirControls) {
    MediaParamT<int> param(1);
    Owner owner;
    {
        ControlBindings<Owner> bindings(&owner);
        bindings.Bind(param, &Owner::TakeValue);
        bindings.Bind(param, &Owner::Changed);
        EXPECT_EQ(param.Controls().size(), 3u);
    }
    // Just the undo control remains.
    EXPECT_EQ(param.Controls().size(), 1u);
    param.Set(2);
    // The 1 was delivered by Bind; the later 2 finds no listener.
    EXPECT_EQ(owner.received, (std::vector<int>{1}));
    EXPECT_EQ(owner.plainCalls, 0);
}

struct CountedOwner {
    // Raised by the default constructor and lowered by the destructor. An implicit copy would be
    // lowered without having been raised, so owners must not be copied here.
    static int alive;
    CountedOwner() { ++alive; }
    ~CountedOwner() { --alive; }
    void Changed() {}
};
int CountedOwner::alive = 0;

TEST(ParamModel, BindingsThatOwnTheirOwnerDeleteIt) {
    MediaParamTB<int> param;
    {
        // A unique_ptr hands the owner over to the bindings, while a raw pointer, as further down,
        // leaves it with the caller.
        ControlBindings<CountedOwner> owning(std::make_unique<CountedOwner>());
        owning.Bind(param, &CountedOwner::Changed);
        EXPECT_TRUE(owning.OwnsOwner());
        EXPECT_EQ(CountedOwner::alive, 1);
    }
    EXPECT_EQ(CountedOwner::alive, 0);
    CountedOwner kept;
    { ControlBindings<CountedOwner> borrowing(&kept); }
    // The count would be 0 had the borrowing bindings deleted the local object, which would then
    // be destroyed twice.
    EXPECT_EQ(CountedOwner::alive, 1);
}

TEST(ParamModel, CopyTakesTheValueButNoObservers) {
    std::vector<std::string> log;
    MediaParamT<int> original(8);
    LoggingControl a(original, log, "a");
    MediaParamT<int> copy(original);
    EXPECT_EQ(copy.Value(), 8);
    ASSERT_EQ(copy.Controls().size(), 1u);
    EXPECT_EQ(copy.Controls()[0], &copy.Undo());
    // The new undo control must refer to the copy, or an undo on the copy would change the
    // original.
    EXPECT_EQ(copy.Undo().Owner(), &copy);
    EXPECT_EQ(copy.Undo().Snapshot(), 8);
    copy.Set(9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(original.Value(), 8);
}

TEST(ParamModel, AssignmentKeepsOwnObserversAndTellsThem) {
    std::vector<std::string> log;
    MediaParamT<int> target(1), source(2);
    LoggingControl a(target, log, "target");
    // Works like Set: the value moves over, the target's own control list stays and hears of it.
    target = source;
    EXPECT_EQ(target.Value(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"target"}));
    target = source;  // same value: silent
    EXPECT_EQ(log.size(), 1u);
}

// Undo history: values set between records, then stepped back and forth.
TEST(UndoHistory, HoldsAtMostTwentyEntries) {
    MediaParamT<int> param(0);
    // New entries go to the front and the oldest fall off the back: after 25 records, 25 down to 6
    // remain and 1 to 5 are lost.
    for (int i = 1; i <= 25; ++i) {
        param.Set(i);
        param.Undo().Record();
    }
    EXPECT_EQ(param.Undo().History().size(), 20u);
    EXPECT_EQ(param.Undo().History().front(), 25);
    EXPECT_EQ(param.Undo().History().back(), 6);
    EXPECT_EQ(param.Undo().Cursor(), 0u);
}

TEST(UndoHistory, UndoAndRedoRestoreValuesAndNotifyOthers) {
    std::vector<std::string> log;
    MediaParamT<int> param(1);
    param.Undo().Record();  // history [1]
    param.Set(2);
    param.Undo().Record();  // history [2, 1]
    param.Set(3);           // snapshot 3, not recorded
    LoggingControl watcher(param, log, "w");

    // Undo exchanges the snapshot with the entry at the cursor and moves the cursor on: [2, 1]
    // with snapshot 3 becomes [3, 1] with 2, then [3, 2] with 1. Nothing is lost, which is what
    // makes redo possible.
    param.Undo().Undo();  // swaps 3 with 2
    EXPECT_EQ(param.Value(), 2);
    // As the source, the undo control is skipped by the notification, so it has to update its
    // snapshot itself.
    EXPECT_EQ(watcher.lastSource, &param.Undo());
    param.Undo().Undo();  // swaps 2 with 1
    EXPECT_EQ(param.Value(), 1);
    param.Undo().Undo();  // cursor at the end: nothing
    EXPECT_EQ(param.Value(), 1);
    EXPECT_EQ(log.size(), 2u);

    // Runs the exchanges backwards: [3, 2] with snapshot 1 becomes [3, 1] with 2, then [2, 1] with
    // 3. The unrecorded 3 returns because undo had put it into the history.
    param.Undo().Redo();
    EXPECT_EQ(param.Value(), 2);
    param.Undo().Redo();
    EXPECT_EQ(param.Value(), 3);
    param.Undo().Redo();  // cursor at the front: nothing
    EXPECT_EQ(param.Value(), 3);
    EXPECT_EQ(log.size(), 4u);
}

TEST(UndoHistory, RecordAfterUndoDropsTheUndoneEntries) {
    MediaParamT<int> param(1);
    param.Undo().Record();
    param.Set(2);
    param.Undo().Record();
    param.Undo().Undo();  // swaps the snapshot 2 with the recorded 2: the value stays
    param.Undo().Undo();  // swaps with 1
    EXPECT_EQ(param.Value(), 1);
    EXPECT_EQ(param.Undo().Cursor(), 2u);
    param.Set(7);
    param.Undo().Record();
    // Recording at cursor 2 drops the two entries already stepped over and returns the cursor to
    // the front, so there is nothing left to redo.
    EXPECT_EQ(param.Undo().Cursor(), 0u);
    EXPECT_EQ(param.Undo().History().front(), 7);
}

TEST(UndoHistory, EmptyHistoryIgnoresUndoAndRedo) {
    std::vector<std::string> log;
    MediaParamT<int> param(4);
    LoggingControl w(param, log, "w");
    param.Undo().Undo();
    param.Undo().Redo();
    EXPECT_EQ(param.Value(), 4);
    // A step that cannot be taken must not notify either.
    EXPECT_TRUE(log.empty());
}

}  // namespace
