/*
 * Supplies the wording that explains the slide show, its slides and the parts shared by objects.
 * Constant tables pair field identifiers with a label, a unit and a sentence, and kClasses ties
 * each table to a class name, a title and a description. SceneClassWords hands out that list, from
 * which the nested tables can be reached. The texts are plain literals, so nothing ties them to
 * the code that uses the values: when a value changes its meaning, the sentence, unit and choices
 * here have to be changed by hand.
 */
#include "scene/SceneWords.h"

namespace gw {
namespace {

using U = Unit;
using F = ClassFamily;

// A row starts with the field's identifier, followed by its label, its unit and the explaining
// sentence. Both fields here are lists, so they carry no unit.
constexpr FieldWords kShow[] = {
    {"Slides", "Slides", U::None, "The slides, shown one after another in this order and then from the start again."},
    {"AudioFiles", "Background music", U::None,
     "Music files played one after another behind the whole show, whichever slide is showing."},
};

// Times are in seconds here, while kTimeline counts hundredths and kBound milliseconds under the
// same identifiers FadeIn and FadeOut: two seconds are 2, 200 and 2000 respectively. Display
// leaves out the fades, so 1 in, 8 shown and 1 out make a slide of 10 seconds.
constexpr FieldWords kSlide[] = {
    {"FadeIn", "Fade in", U::Seconds, "How long the slide takes to come up out of black."},
    {"FadeOut", "Fade out", U::Seconds, "How long the slide takes to go down to black at its end."},
    {"Display", "Show for", U::Seconds, "How long the slide stays fully visible between its fade in and fade out."},
    {"ValueA", "Spare value A", U::None, "Kept with the slide for other programs; it changes nothing you see."},
    {"Name", "Name", U::None, "The slide's name, to tell it apart in the editor, for example \"Beach\"."},
    {"ValueB", "Spare value B", U::None, "Kept with the slide for other programs; it changes nothing you see."},
    {"Layer", "Background", U::None, "The background of the slide: your picture, or one of the animated backgrounds."},
    {"Visuals", "Objects", U::None,
     "What moves and glows over the background; the first in the list is drawn on top."},
    {"Sounds", "Sounds", U::None, "Sounds that play while the slide is showing."},
};

// Timeline is a compound field, hence no unit; its own fields are worded in kTimeline, under
// DS_TimeLineControl.
constexpr FieldWords kObject[] = {
    {"Name", "Name", U::None, "The object's name, to tell it apart in the editor."},
    {"Timeline", "When it shows", U::None, "When the object appears and disappears, and how it fades."},
};

// The fractions are what the object keeps; the pixel rectangle follows them.
constexpr PlaceWords kViewObjectPlaces[] = {
    {PlaceShape::Shares, "Area", {"AreaLeft", "AreaRight", "AreaTop", "AreaBottom"}},
};

// The four share rows are named again in kViewObjectPlaces, in the order left, right, top, bottom,
// so an identifier has to be changed in both tables. On a picture 1600 wide, shares of 0.25 and
// 0.75 describe an area from pixel 400 to 1200. Rows with a closing note fill the two places
// before it with empty braces, because the values are matched by position.
constexpr FieldWords kViewObject[] = {
    {"Area", "Area", U::Pixels,
     "The part of the picture the object lives in, in pixels of the background picture."},
    {"AreaLeft", "Area left edge", U::None, "The area's left edge as a share of the picture's width (0 to 1).", {}, {}, "share of the width"},
    {"AreaRight", "Area right edge", U::None, "The area's right edge as a share of the picture's width (0 to 1).", {}, {}, "share of the width"},
    {"AreaTop", "Area top edge", U::None, "The area's top edge as a share of the picture's height (0 to 1).", {}, {}, "share of the height"},
    {"AreaBottom", "Area bottom edge", U::None, "The area's bottom edge as a share of the picture's height (0 to 1).", {}, {}, "share of the height"},
    {"AreaFlag", "Area mark", U::None, "Kept with the object for other programs; it changes nothing you see.", {}, {}, "kept for other programs"},
    {"Speed", "Speed", U::None, "How fast the object moves and changes: 50 is normal, 100 twice as fast, 25 half.", {}, {}, "50 is normal"},
};

// Several rows only make sense together. SizeMin and SizeMax multiply SpriteSize: 64 with 0.5 and
// 1.5 gives sprites from 32 to 96 pixels. BlinkMin and BlinkMax matter only while BlinkRate is not
// 0. A strip of 8 frames at 16 per second runs through in half a second. PictureSource differs
// from the switches: only 1 selects a package, whereas a switch is on for any value but 0.
constexpr FieldWords kSprite[] = {
    {"Count", "How many", U::None, "The number of sprites: raindrops, leaves, fish, flakes..."},
    {"SpriteSize", "Size", U::Pixels, "The size of one sprite along its longer side, before the size range below."},
    {"Transparency", "Transparency", U::Percent, "How much of the picture shows through the sprites: 0 solid, 100 invisible."},
    {"Blend", "Glow", U::None, "0: sprites are drawn normally; any other value: they add their light, like a glow."},
    {"Colour", "Tint", U::Colour, "A colour the sprites are tinted with; white leaves their pictures as they are."},
    {"BlinkRate", "Blink speed", U::PerSecond, "How fast the sprites' brightness changes when they blink; 0 means no blinking."},
    {"BlinkMin", "Blink dimmest", U::None, "The dimmest a blinking sprite gets, from 0 (gone) to 1 (full)."},
    {"BlinkMax", "Blink brightest", U::None, "The brightest a blinking sprite gets, from 0 (gone) to 1 (full)."},
    {"SizeMin", "Smallest", U::None, "The smallest sprite, as a multiple of the size: 0.5 is half, 1 the size itself."},
    {"SizeMax", "Largest", U::None, "The largest sprite, as a multiple of the size: each sprite gets one in between."},
    {"Picture", "Picture", U::None, "The picture of one sprite: a still picture, an animated GIF or a strip of frames."},
    {"OverlayPicture", "Overlay picture", U::None, "An optional second picture drawn over each sprite."},
    {"SpriteValueA", "Spare value A", U::None, "Kept with the object for other programs; it changes nothing you see."},
    {"SpriteValueB", "Spare value B", U::None, "Kept with the object for other programs; it changes nothing you see."},
    {"FrameCount", "Frames in strip", U::None, "How many frames stand side by side in a strip picture."},
    {"FramesPerSecond", "Frame rate", U::PerSecond, "How many frames of the strip are shown each second."},
    {"StripFlag", "Play strip", U::Switch, "Any value but 0: the strip's frames are played one after another."},
    {"PictureSource", "Picture package", U::None, "1: the picture is a package of pictures from a resource module; other values: a single picture."},
    {"FlipVertical", "Flip upside down", U::Switch, "Any value but 0: the sprites are drawn upside down."},
    {"FlipHorizontal", "Mirror", U::Switch, "Any value but 0: the sprites are drawn mirrored left to right."},
    {"Static", "Still sprites", U::Switch, "Any value but 0: the sprites are only redrawn when an animated picture changes, which saves time for things that do not move."},
    {"PictureSpeed", "Animation speed", U::Percent, "How fast an animated picture plays: 100 is its own speed."},
};

// Each choice pairs the stored number with its label. The same numbers are spelled out in the
// sentence of the Mode row, so both have to change together.
constexpr ChoiceWords kShowing[] = {{0, "Always shown"}, {1, "Comes and goes at random"}, {2, "During the intervals"}};
// 0 and 1 both keep the object moving; 1 differs only for kinds that tint by their fade. The
// SpeedMode sentence goes through the same values from 2 down to 0.
constexpr ChoiceWords kMotionWhileHidden[] = {
    {0, "Keeps moving"}, {1, "Keeps moving, its colour fading"}, {2, "Slows and stops with the fading"}};
// Value 2 is the one that involves a pause, whose length is described by MinPause and MaxPause in
// kBound.
constexpr ChoiceWords kAtEdge[] = {{0, "Come back at the other side"}, {1, "Bounce back"}, {2, "Bounce back after a pause"}};

// Mode decides which rows count: the shortest and longest times belong to mode 1, the intervals to
// mode 2. Hundredths mean that 250 is 2.5 seconds. An interval's four values are not in order of
// time: 100, 900, 200, 800 starts to appear at 100, is full from 200 to 800 and is gone at 900.
constexpr FieldWords kTimeline[] = {
    {"Mode", "Showing", U::None,
     "0: always shown; 1: comes and goes at random, within the times below; 2: shown during the intervals below.", kShowing},
    {"SpeedMode", "Motion while hidden", U::None,
     "2: its motion slows with its fading and stops while hidden; 1: it keeps moving, and kinds that tint "
     "by their fade fade their colour; 0: it keeps moving.",
     kMotionWhileHidden},
    {"InvisibleMin", "Hidden at least", U::Hundredths, "The shortest time the object stays away before it comes back."},
    {"InvisibleMax", "Hidden at most", U::Hundredths, "The longest time the object stays away before it comes back."},
    {"VisibleMin", "Shown at least", U::Hundredths, "The shortest time the object stays fully visible."},
    {"VisibleMax", "Shown at most", U::Hundredths, "The longest time the object stays fully visible."},
    {"FadeIn", "Fade in", U::Hundredths, "How long the object takes to appear."},
    {"FadeOut", "Fade out", U::Hundredths, "How long the object takes to disappear."},
    {"Intervals", "Intervals", U::None,
     "When the object shows in mode 2: for each interval its start, end, end of fading in and start of fading out."},
};

// Describes a single edge, so the wording speaks of "this edge" and names no side. A pause between
// 500 and 1500 is a wait of half a second to one and a half seconds.
constexpr FieldWords kBound[] = {
    {"EdgeMode", "At this edge", U::None,
     "0: things leave here and come back at the other side; 1: they bounce back; 2: they bounce back after a pause "
     "outside.",
     kAtEdge},
    {"FadeOut", "Fade out", U::Milliseconds, "How long a thing takes to fade away as it reaches this edge."},
    {"FadeIn", "Fade in", U::Milliseconds, "How long a thing takes to fade in as it comes back."},
    {"MinPause", "Pause at least", U::Milliseconds, "The shortest wait outside the edge before a thing comes back."},
    {"MaxPause", "Pause at most", U::Milliseconds, "The longest wait outside the edge before a thing comes back."},
};

// The two scales differ: Zoom is a percentage with 100 as the whole picture, while PanSpeed takes
// 50 as normal, like Speed in kViewObject. Motion is worded as 0 against any other value, so 2
// means the same as 1.
constexpr FieldWords kCamera[] = {
    {"Motion", "Camera moves", U::None, "0: the picture stands still; any other value: it is zoomed in and slowly panned."},
    {"Zoom", "Zoom", U::Percent, "How far the camera zooms in while it pans: 100 is the whole picture, 120 a little closer."},
    {"PanSpeed", "Pan speed", U::None, "How fast the camera drifts across the picture: 50 is normal, 100 twice as fast.", {}, {}, "50 is normal"},
    {"BorderPicture", "Border picture", U::None,
     "The picture of the bars that fill the screen beside a picture that does not cover it."},
};

// The field tables are referred to, not copied, so they have to be defined above this list. Class
// names are strings, and the compiler will not notice when a class is renamed. Only DS_ViewObjCtrl
// adds a table of places, because its four shares together describe one rectangle. A new class
// needs its field table above and a row here.
constexpr ClassWords kClasses[] = {
    {"DS_SlideShow_Light", F::SlideShow, "Slide show", "The whole screen saver: its slides and its background music.",
     "layers-2d.png", kShow},
    {"DS_SlideContainer", F::SlideShow, "Slide",
     "One picture of the show with everything on it, shown for a while between fades through black.", "layers-2d.png",
     kSlide},
    {"DS_ABObj_Constructor", F::Shared, "Object", "What every object has: a name and a timeline.", "", kObject},
    {"DS_ViewObjCtrl", F::Shared, "Place and speed", "Where on the picture an object lives, and how fast it moves.", "",
     kViewObject, kViewObjectPlaces},
    {"DS_BaseSpriteProp", F::Shared, "Sprites", "The pictures an object is made of: how many, how big, their tint and blinking.",
     "", kSprite},
    {"DS_TimeLineControl", F::Parts, "Timeline",
     "When an object shows: always, at random moments or in set intervals, with its fades.", "", kTimeline},
    {"DS_BoundControl", F::Parts, "Edge",
     "What happens to flowing things at one edge of their area: go round, bounce, or pause.", "", kBound},
    {"DSM_Camera", F::Parts, "Camera", "A slow zoom and pan over the background picture, with its border bars.",
     "layers-2d.png", kCamera},
};

}  // namespace

// The span points at the constant array itself, which lasts as long as the program, so callers may
// keep it. Its length comes from the array, and a new row is included without further change.
std::span<const ClassWords> SceneClassWords() { return kClasses; }

}  // namespace gw
