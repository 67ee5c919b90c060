/*
 * Builds a complete sample document in memory and returns it as bytes. At namespace scope, reader
 * types are paired with the class names of the objects placed in the document. BuildDocument then
 * fills a Show with slides, handing parts of that work to the Add helpers, and fills a Resources
 * whose entries carry keys that some slide objects refer to. The objects are owned by the show
 * through smart pointers, so a helper finishes its settings before it moves an object in. Last,
 * the header string, the show and the resources go through one writer in that order.
 */
#include "tests/document/SampleDocument.h"

#include "document/StreamWriter.h"
#include "layers/FakeLake2D.h"
#include "layers/FakeUndervater.h"
#include "layers/FlameLight.h"
#include "layers/GlassBallLight.h"
#include "layers/WaterRingLight.h"
#include "particles/BirdConstructor.h"
#include "particles/FishConstructor.h"
#include "particles/FogConstructor.h"
#include "particles/GhostConstructor.h"
#include "particles/GodRayConstructor.h"
#include "particles/GrassConstructor.h"
#include "particles/LightingConstructor.h"
#include "particles/SparkleConstructor.h"
// Static objects, glows, explosions and text.
#include "particles/ExplosionConstructor.h"
#include "particles/GlowEffectCtrl.h"
#include "particles/StaticObjects.h"
#include "particles/StaticTextConstructor.h"
// Particle generators.
#include "particles/LightningGenerator.h"
#include "particles/OriginGenerator.h"
#include "particles/PlantGenerator.h"
#include "particles/SingleRectGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/StringGenerator.h"
// Distortions, waterfall and fire.
#include "effects/BendFX.h"
#include "effects/ExpandFX.h"
#include "effects/FireFX.h"
#include "effects/MoveFX.h"
#include "effects/RadialWaveFX.h"
#include "effects/RotationFX.h"
#include "effects/WaterfallFX.h"

namespace sample {

using PlainLayerReader = IOF_Virtual_ReaderT_II<PlainLayer, Layer>;
using CodeLayerReader = IOF_Virtual_ReaderT_II<CodeLayer, Layer>;
using FlowReader = IOF_Virtual_ReaderT_II<Flow, Constructor>;
using SoundReader = IOF_Virtual_ReaderT_II<Sound, Constructor>;
using SlideReader = IOF_Virtual_ReaderT_II<Slide, Slide>;
using PatternBrushReader = IOF_Virtual_ReaderT_II<PatternBrush, Constructor>;
using PatternBrushCReader = IOF_Virtual_ReaderT_II<PatternBrushC, Constructor>;
using BackgroundCopyReader = IOF_Virtual_ReaderT_II<BackgroundCopy, Constructor>;
using ButterflyReader = IOF_Virtual_ReaderT_II<Butterfly, Constructor>;
using ClockReader = IOF_Virtual_ReaderT_II<Clock, Constructor>;
using Objects3DIn2DReader = IOF_Virtual_ReaderT_II<Objects3DIn2D, Constructor>;

// The second template argument of these readers follows the place an object takes in the show:
// Layer for what goes into slide->layer, Constructor for what goes into a slide's visuals or
// sounds.
GW_REGISTER_READER_FACTORY(PlainLayerReader, PlainLayer::kClassName);
GW_REGISTER_READER_FACTORY(CodeLayerReader, CodeLayer::kClassName);
GW_REGISTER_READER_FACTORY(FlowReader, Flow::kClassName);
GW_REGISTER_READER_FACTORY(SoundReader, Sound::kClassName);
// Slide is paired with itself, since show.slides holds Slide objects directly and not through a
// base type.
GW_REGISTER_READER_FACTORY(SlideReader, Slide::kClassName);
GW_REGISTER_READER_FACTORY(PatternBrushReader, PatternBrush::kClassName);
// PatternBrushC has a registration of its own beside PatternBrush, because the first slide holds
// one and the second slide the other.
GW_REGISTER_READER_FACTORY(PatternBrushCReader, PatternBrushC::kClassName);
GW_REGISTER_READER_FACTORY(BackgroundCopyReader, BackgroundCopy::kClassName);

// Swimmers, fliers and atmosphere.
#define GW_SAMPLE_REAL(T)                                            \
    using T##Reader = IOF_Virtual_ReaderT_II<Real<T>, Constructor>; \
    GW_REGISTER_READER_FACTORY(T##Reader, T::kClassName)
// The macro pastes its argument into an alias, here DS_FishConstructorReader, so the argument must
// be one unqualified identifier. The reader creates the Real<T> wrapper, but the name registered
// is T's own kClassName. Using the macro twice for a type would register the same name twice.
GW_SAMPLE_REAL(DS_FishConstructor);
GW_SAMPLE_REAL(DS_BirdConstructor);
GW_SAMPLE_REAL(DS_GhostConstructor);
GW_SAMPLE_REAL(DS_FogConstructor);
GW_SAMPLE_REAL(DS_LightingConstructor);
GW_SAMPLE_REAL(DS_GrassConstructor);
GW_SAMPLE_REAL(DS_SparkleConstructor);
GW_SAMPLE_REAL(DS_GodRayConstructor);
// Static objects, glows, explosions and text.
GW_SAMPLE_REAL(DS_StatObjConstructor);
GW_SAMPLE_REAL(DS_FlowerConstructor);
GW_SAMPLE_REAL(DS_DischargeConstructor);
GW_SAMPLE_REAL(DS_DischargeFXConstructor);
GW_SAMPLE_REAL(DS_ExplosionConstructor);
GW_SAMPLE_REAL(DS_StaticTextConstructor);
// Particle generators.
GW_SAMPLE_REAL(DS_SingleRectGN);
GW_SAMPLE_REAL(DS_Plant);
GW_SAMPLE_REAL(DS_ParticleOriginGenerator);
GW_SAMPLE_REAL(DS_Smoke);
GW_SAMPLE_REAL(DS_StringGenerator);
GW_SAMPLE_REAL(DS_LightningGN);
// Distortions, waterfall and fire.
GW_SAMPLE_REAL(DS_MoveFX);
GW_SAMPLE_REAL(DS_ExpandFX);
GW_SAMPLE_REAL(DS_RadialWaveFX);
GW_SAMPLE_REAL(DS_RotationFX);
GW_SAMPLE_REAL(DS_BendFX);
GW_SAMPLE_REAL(DS_WaterfallFX);
GW_SAMPLE_REAL(DS_FireFX);
#undef GW_SAMPLE_REAL

// Layer variants.
#define GW_SAMPLE_REAL_LAYER(T)                                          \
    using T##Reader = IOF_Virtual_ReaderT_II<RealLayer<T>, Layer>; \
    GW_REGISTER_READER_FACTORY(T##Reader, T::kClassName)
// Same scheme as the macro above, but with the RealLayer wrapper and Layer as the base, because
// these objects end up in slide->layer and not among the visuals.
GW_SAMPLE_REAL_LAYER(FakeUndervater);
GW_SAMPLE_REAL_LAYER(FakeLake2D);
GW_SAMPLE_REAL_LAYER(DS_WaterRingLight);
GW_SAMPLE_REAL_LAYER(DS_GlassBallLight);
GW_SAMPLE_REAL_LAYER(DS_FlameLight);
#undef GW_SAMPLE_REAL_LAYER

namespace {

// Each of them at values other than its defaults.
void AddSwimmersAndAtmosphere(Slide& slide) {
    auto fish = std::make_unique<Real<DS_FishConstructor>>();
    // The two speeds differ here and in the other SetMaxSpeed calls below, so a swapped pair
    // changes the document instead of passing unnoticed.
    fish->object.SetMaxSpeed(33.0f, 11.0f);
    fish->object.Count().Set(7);
    // The move hands ownership to the slide and leaves the local pointer null. Settings therefore
    // come before the push_back; a line using fish after it would dereference null. The same holds
    // for the objects that follow.
    slide.visuals.push_back(std::move(fish));
    auto bird = std::make_unique<Real<DS_BirdConstructor>>();
    bird->object.SetMaxSpeed(140.0f, 60.0f);
    bird->object.SpriteSize().Set(48);
    slide.visuals.push_back(std::move(bird));
    auto ghost = std::make_unique<Real<DS_GhostConstructor>>();
    ghost->object.SetMaxSpeed(20.0f, 25.0f);
    ghost->object.Timeline().FadeInParam().Set(150);
    slide.visuals.push_back(std::move(ghost));
    auto fog = std::make_unique<Real<DS_FogConstructor>>();
    fog->object.SetMaxSpeed(5.0f, 2.0f);
    fog->object.SetBlink(0.1f, 0.3f, 0.9f);
    slide.visuals.push_back(std::move(fog));
    auto lighting = std::make_unique<Real<DS_LightingConstructor>>();
    lighting->object.Timeline().InvisibleMaxParam().Set(900);
    lighting->object.Count().Set(2);
    slide.visuals.push_back(std::move(lighting));
    auto grass = std::make_unique<Real<DS_GrassConstructor>>();
    grass->object.SetSwayAmplitude(6.5f);
    grass->object.Count().Set(300);
    slide.visuals.push_back(std::move(grass));
    auto sparkle = std::make_unique<Real<DS_SparkleConstructor>>();
    sparkle->object.SetBlink(1.5f, 0.0f, 1.0f);
    sparkle->object.Colour().Set(0x80FFFF);
    slide.visuals.push_back(std::move(sparkle));
    auto rays = std::make_unique<Real<DS_GodRayConstructor>>();
    rays->object.RayAngle().Set(70);
    rays->object.Transparency().Set(60);
    slide.visuals.push_back(std::move(rays));
}

// Static objects, glows, explosions and text, each at values other than its defaults.
void AddStatics(Slide& slide) {
    auto still = std::make_unique<Real<DS_StatObjConstructor>>();
    // Placement() has to give access to the object's own member, as a Set on a temporary copy
    // would be lost. Fields not named here keep what the constructor gave them.
    still->object.Placement().left.Set(5);
    still->object.Placement().bottom.Set(90);
    still->object.Placement().extraX.Set(50);
    still->object.Rotation().Set(33);
    still->object.FlipVertical().Set(1);
    slide.visuals.push_back(std::move(still));
    auto flower = std::make_unique<Real<DS_FlowerConstructor>>();
    flower->object.SetSwayAmplitude(4.5f);
    flower->object.Placement().extraX.Set(321);
    slide.visuals.push_back(std::move(flower));
    auto discharge = std::make_unique<Real<DS_DischargeConstructor>>();
    discharge->object.SetStrip(4, 12.0f, true);
    discharge->object.Rotation().Set(300);
    slide.visuals.push_back(std::move(discharge));
    auto arc = std::make_unique<Real<DS_DischargeFXConstructor>>();
    // The end points differ in both x and y, (10, 20) against (700, 500), so exchanging the points
    // or their coordinates gives a different document.
    arc->object.Start().Set(D3DXVECTOR3(10.0f, 20.0f, 0.0f));
    arc->object.End().Set(D3DXVECTOR3(700.0f, 500.0f, 0.0f));
    arc->object.Jitter().Set(70);
    arc->object.GlowStrength().Set(160);
    arc->object.GlowColour().Set(0x30A0FF);
    arc->object.Count().Set(9);
    slide.visuals.push_back(std::move(arc));
    auto explosion = std::make_unique<Real<DS_ExplosionConstructor>>();
    explosion->object.Seed().Set(4242);
    explosion->object.DriftDirection().Set(120);
    explosion->object.SecondColour().Set(0x2040A0);
    explosion->object.Position().Set(D3DXVECTOR3(300.0f, 200.0f, 0.0f));
    slide.visuals.push_back(std::move(explosion));
    auto text = std::make_unique<Real<DS_StaticTextConstructor>>();
    text->object.Text().Set(L"Sample text");
    text->object.Font().Set(FontDescription{24, 400, 1, L"Georgia"});
    text->object.VerticalAlignment().Set(1);
    text->object.BoxWidth().Set(240);
    text->object.BoxHeight().Set(60);
    slide.visuals.push_back(std::move(text));
}

// Each generator at values other than its defaults.
void AddGenerators(Slide& slide) {
    auto rect = std::make_unique<Real<DS_SingleRectGN>>();
    // One corner is changed and the others keep their constructed values. Its three components are
    // all different, and z is a fraction, so neither a changed order nor a rounding to whole
    // numbers would go unseen.
    rect->object.Quad().corners[1].Store(D3DXVECTOR3(10.0f, 20.0f, 0.5f));
    rect->object.Position().Set(D3DXVECTOR3(3.0f, 4.0f, 0.0f));
    rect->object.FlipVertical().Set(1);
    slide.visuals.push_back(std::move(rect));
    auto plant = std::make_unique<Real<DS_Plant>>();
    plant->object.WindMagnitude().Set(77);
    plant->object.Transparency().Set(20);
    slide.visuals.push_back(std::move(plant));
    auto origin = std::make_unique<Real<DS_ParticleOriginGenerator>>();
    origin->object.EmissionRate().Set(23);
    origin->object.Sector().Set(200);
    slide.visuals.push_back(std::move(origin));
    auto smoke = std::make_unique<Real<DS_Smoke>>();
    smoke->object.Drift().Set(61);
    smoke->object.SecondColour().Set(0x102030);
    slide.visuals.push_back(std::move(smoke));
    auto string = std::make_unique<Real<DS_StringGenerator>>();
    string->object.End().Set(D3DXVECTOR3(400.0f, 300.0f, 0.0f));
    string->object.BlendMode().Set(3);
    slide.visuals.push_back(std::move(string));
    auto bolt = std::make_unique<Real<DS_LightningGN>>();
    bolt->object.Passes().Set(5);
    bolt->object.Branches().Set(3);
    bolt->object.Jaggedness().Set(40);
    bolt->object.Variation().Set(1);
    slide.visuals.push_back(std::move(bolt));
}

// Distortions, waterfall and fire, each at values other than its defaults, over a region.
void SetSampleRegion(DS_FX_Constructor& effect) {
    // The corners zigzag and do not run round the rectangle: 0 and 1 are the edge at x = 40, 2 and
    // 3 the edge at x = 700, both from y = 500 to y = 120. Going round would exchange the last two
    // and make the outline of a strip cross itself. The region measures 660 by 380.
    effect.Region().corners[0].Set(D3DXVECTOR3(40, 500, 0));
    effect.Region().corners[1].Set(D3DXVECTOR3(40, 120, 0));
    effect.Region().corners[2].Set(D3DXVECTOR3(700, 500, 0));
    effect.Region().corners[3].Set(D3DXVECTOR3(700, 120, 0));
}

// Bend, waterfall and fire get the region from SetSampleRegion, which works on them through their
// common base DS_FX_Constructor. Move, expand, wave and rotation keep the region they were
// constructed with.
void AddDistortions(Slide& slide) {
    auto move = std::make_unique<Real<DS_MoveFX>>();
    move->object.Direction().Set(135);
    move->object.SecondDisplacement().Set(80);
    move->object.MotionMode().Set(1);
    slide.visuals.push_back(std::move(move));
    auto expand = std::make_unique<Real<DS_ExpandFX>>();
    expand->object.Contraction().Set(30);
    expand->object.Centre().Set(D3DXVECTOR3(300, 200, 0));
    slide.visuals.push_back(std::move(expand));
    auto wave = std::make_unique<Real<DS_RadialWaveFX>>();
    wave->object.Outward().Set(1);
    wave->object.Zoom().Set(90);
    slide.visuals.push_back(std::move(wave));
    auto rotation = std::make_unique<Real<DS_RotationFX>>();
    // Rotation, bend and waterfall link to the same module under the ids 104, 105 and 106, so the
    // id alone tells their effects apart.
    rotation->object.EffectLink().Assign(LinkKey{L"common_res.dll", 104});
    rotation->object.EllipseRatio().Set(700);
    rotation->object.Tilt().Set(20);
    slide.visuals.push_back(std::move(rotation));
    auto bend = std::make_unique<Real<DS_BendFX>>();
    bend->object.EffectLink().Assign(LinkKey{L"common_res.dll", 105});
    bend->object.FirstSwing().Set(60);
    bend->object.Bend().Set(12);
    // Must come before the push_back, while bend still owns the object.
    SetSampleRegion(bend->object);
    slide.visuals.push_back(std::move(bend));
    auto waterfall = std::make_unique<Real<DS_WaterfallFX>>();
    waterfall->object.EffectLink().Assign(LinkKey{L"common_res.dll", 106});
    waterfall->object.WaveCount().Set(5);
    waterfall->object.NoiseAmplitude().Set(120);
    // A second link on the same object into the same module: it differs from EffectLink by its id,
    // 8 against 106.
    waterfall->object.NoisePicture().Assign(LinkKey{L"common_res.dll", 8});
    // The three lower bytes F0, E0 and D0 all differ, so a reversed byte order would yield another
    // colour.
    waterfall->object.BaseColour().Set(0x00F0E0D0);
    SetSampleRegion(waterfall->object);
    slide.visuals.push_back(std::move(waterfall));
    auto fire = std::make_unique<Real<DS_FireFX>>();
    fire->object.FirstColour().Set(0x0040C0FF);
    fire->object.Tiling().Set(60);
    fire->object.Density().Set(120);
    SetSampleRegion(fire->object);
    slide.visuals.push_back(std::move(fire));
}

}  // namespace
// These three types enter a slide's visuals without the Real wrapper, so they use the aliases
// declared at the top instead of the macro.
GW_REGISTER_READER_FACTORY(ButterflyReader, Butterfly::kClassName);
GW_REGISTER_READER_FACTORY(ClockReader, Clock::kClassName);
GW_REGISTER_READER_FACTORY(Objects3DIn2DReader, Objects3DIn2D::kClassName);

namespace {

// One slide for each layer variant, each layer at values other than its defaults.
void AddLayerVariantSlides(Show& show) {
    // The layers are gathered under their base type first, so that the loop at the end can wrap
    // them all in slides the same way. A new variant needs a block here and a reader registration
    // above.
    std::vector<std::unique_ptr<Layer>> layers;
    auto underwater = std::make_unique<RealLayer<FakeUndervater>>();
    underwater->object.UnderwaterEffect().Amplitude().Store(90);
    underwater->object.UnderwaterEffect().Speed().Store(40);
    layers.push_back(std::move(underwater));
    auto lake = std::make_unique<RealLayer<FakeLake2D>>();
    lake->object.Horizon().Store(60);
    lake->object.TintColour().Store(0x00336699);
    lake->object.ReflectionSize().Store(2);
    // The parts of the key are all non-zero, and its last eight bytes count from 3 to 10, so a
    // byte lost or out of place can be recognised.
    lake->object.Key().Assign({0x0A0B0C0D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}});
    lake->object.Name() = L"ripples";
    layers.push_back(std::move(lake));
    auto ring = std::make_unique<RealLayer<DS_WaterRingLight>>();
    ring->object.SceneMode().Store(1);
    ring->object.DropRate().Store(45);
    ring->object.Damping().Store(70);
    layers.push_back(std::move(ring));
    auto ball = std::make_unique<RealLayer<DS_GlassBallLight>>();
    ball->object.BallSize().Store(70);
    ball->object.OuterMode().Store(1);
    // One coordinate is negative, so the sign has to survive being stored.
    ball->object.BallOffset().Store(POINT{-20, 15});
    ball->object.TopColour().Store(0x00402010);
    ball->object.Shading2().Assign(LinkKey{L"C:\\pictures\\forest.jpg", 7});
    layers.push_back(std::move(ball));
    auto flames = std::make_unique<RealLayer<DS_FlameLight>>();
    // The switch is stored as 0 while a heat strength of 60 is still set below: the two are
    // separate values, and neither is derived from the other here.
    flames->object.HeatOn().Store(0);
    flames->object.FlameHeight().Store(30);
    flames->object.Fire().FirstColour().Store(0x0020A0FF);
    flames->object.Heat().strength.Store(60);
    layers.push_back(std::move(flames));
    // By reference, because a unique_ptr cannot be copied and its content is moved out. The vector
    // is left holding null pointers and is dropped when the function returns.
    for (auto& layer : layers) {
        auto slide = std::make_shared<Slide>();
        // Kind() has to be read before the next line moves the layer away; in the other order the
        // call would go through a null pointer. The slides made here get no visuals or sounds.
        slide->name.Store(layer->Kind());
        slide->layer = std::move(layer);
        show.slides.push_back(std::move(slide));
    }
}

}  // namespace

// Makes a record with predictable content, so the same arguments give the same bytes. The size is
// narrowed to int32_t and so must fit in one. A size of 0 gives a record that names its source by
// id, module or path but carries no data.
ResourceRecord MakeRecord(int32_t id, const std::wstring& module, size_t size, uint8_t seed, const std::wstring& path) {
    ResourceRecord record;
    record.id = id;
    record.module = module;
    record.path = path;
    record.size = static_cast<int32_t>(size);
    // For size 0 nothing is allocated and data stays as the record's constructor left it.
    if (size > 0) {
        auto bytes = std::make_unique<uint8_t[]>(size);
        // The sum is cut to its low byte. With seed 9 the data starts 9, 16, 23, and at i = 36 the
        // sum 261 wraps to 5. As 7 is odd, a run of 256 bytes takes every value once before the
        // pattern repeats.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
        record.data = std::move(bytes);
    }
    return record;
}

// recordBytes sets the size of the larger payloads; flow frames, the mesh and its texture get half
// of it, rounded down, so with 0 or 1 they carry no data. The result holds seven slides: two built
// in the loop and five from AddLayerVariantSlides.
std::vector<uint8_t> BuildDocument(size_t recordBytes, const std::wstring& header) {
    Show show;
    for (int s = 0; s < 2; ++s) {
        auto slide = std::make_shared<Slide>();
        slide->name.Store(L"Slide " + std::to_wstring(s + 1));
        slide->valueA.Store(5);
        if (s == 0) {
            auto layer = std::make_unique<CodeLayer>();
            // This picture carries its bytes inside the layer and has an empty module name.
            layer->picture = MakeRecord(0, L"", recordBytes, 1, L"C:\\pictures\\forest.jpg");
            slide->layer = std::move(layer);
        } else {
            auto layer = std::make_unique<PlainLayer>();
            // The opposite case: the picture is named by module and id 40 and has no bytes here.
            // The entry with the same module and id in resources.files, added further down, holds
            // them.
            layer->picture = MakeRecord(40, L"common_res.dll", 0, 0, L"");
            slide->layer = std::move(layer);
        }
        for (int i = 0; i < 3; ++i) {
            auto flow = std::make_unique<Flow>();
            flow->name.Store(L"Flow " + std::to_wstring(i));
            // Gives 10, 20 and 30 for the three flows; the unsigned literal keeps the product
            // unsigned.
            flow->count.Store(10u * (i + 1));
            // The loop index is the seed, so the frames of the three flows start with 0, 1 and 2
            // and can be told apart when they are not empty.
            flow->frames.push_back(MakeRecord(0, L"", recordBytes / 2, uint8_t(i), L"BUFFER"));
            flow->mirrored = i == 1;
            slide->visuals.push_back(std::move(flow));
        }
        // Screen effects at values other than their defaults.
        auto brush = s == 0 ? std::make_unique<PatternBrush>() : std::make_unique<PatternBrushC>();
        // The conditional gives both slides the same pointer type, which works because one of the
        // two brush pointers converts to the other. The settings below are thus shared, while the
        // object created still differs between the slides.
        brush->name.Store(L"Tiles");
        brush->speed.Store(70);
        brush->technique.Store(1);
        // The same text as the guid of the entry in resources.images below, and maskName equals
        // that entry's name. Change them together, or the brush no longer refers to the stored
        // image.
        brush->key = L"{01234567-89AB-CDEF-0123-456789ABCDEF}";
        brush->maskName = L"painted";
        brush->maskFlag = 0;
        brush->effect = FileLink{L"common_res.dll", 78};
        brush->scale.Store(80);
        brush->region.corners[2].Store(D3DXVECTOR3(640, 480, 1));
        brush->reserved.Store(3);
        // Path and number repeat the key of the pictures entry in the resources, and the glass
        // ball layer's Shading2 uses the same pair.
        brush->pattern = FileLink{L"C:\\pictures\\forest.jpg", 7};
        brush->verticalMirror.Store(1);
        brush->rotation.Store(45);
        brush->patternScale.Store(250);
        brush->offsetX.Store(12);
        slide->visuals.push_back(std::move(brush));
        auto copy = std::make_unique<BackgroundCopy>();
        copy->name.Store(L"Reflection");
        copy->rectangle = MediaRectangle(10, 790, 20, 580, -40, 120);
        copy->verticalWrap.Store(1);
        copy->effect = FileLink{L"common_res.dll", 75};
        copy->speed.Store(5);
        slide->visuals.push_back(std::move(copy));
        // The order of these calls is the order of the visuals. On the second slide the flows,
        // brush and copy take positions 0 to 4, then come 8 swimmers and atmosphere objects, 6
        // generators, 7 distortions, the butterfly, clock and leaves at 26 to 28, and 6 statics,
        // 35 in all. Moving a call shifts the positions after it.
        if (s == 1) AddSwimmersAndAtmosphere(*slide);
        if (s == 1) AddGenerators(*slide);
        if (s == 1) AddDistortions(*slide);
        if (s == 1) {
            auto butterfly = std::make_unique<Butterfly>();
            butterfly->name.Store(L"Butterflies");
            slide->visuals.push_back(std::move(butterfly));
            auto clock = std::make_unique<Clock>();
            clock->name.Store(L"Clock");
            slide->visuals.push_back(std::move(clock));
            auto leaves = std::make_unique<Objects3DIn2D>();
            leaves->name.Store(L"Leaves");
            // Mesh and texture have the same length but the seeds 5 and 6, so mixing them up
            // changes the content.
            leaves->mesh = MakeRecord(0, L"", recordBytes / 2, 5, L"C:\\meshes\\leaf.x");
            leaves->texture = MakeRecord(0, L"", recordBytes / 2, 6, L"C:\\pictures\\leaf.png");
            slide->visuals.push_back(std::move(leaves));
        }
        if (s == 1) AddStatics(*slide);
        auto sound = std::make_unique<Sound>();
        sound->name.Store(L"Birds");
        sound->wave.name = L"birds.wav";
        sound->wave.size = static_cast<int32_t>(recordBytes);
        // make_unique clears the array, so the wave is all zeros, unlike the patterned records.
        // Its length must agree with the size set above.
        sound->wave.data = std::make_unique<uint8_t[]>(recordBytes);
        slide->sounds.push_back(std::move(sound));
        show.slides.push_back(std::move(slide));
    }
    AddLayerVariantSlides(show);
    auto audio = std::make_shared<AudioFile>();
    audio->path = L"music.mp3";
    // The value needs 33 bits; cut to 32 it would become 0x23456789, so a narrowed stamp shows.
    audio->stamp = 0x123456789ll;
    show.audio.push_back(audio);

    Resources resources;
    RecordEntry pictures{L"C:\\pictures\\forest.jpg", 7, {}};
    // The two records of this entry are equally long but start with 9 and 11, which keeps them
    // distinguishable.
    pictures.records.push_back(MakeRecord(0, L"", recordBytes, 9, L"C:\\pictures\\forest.jpg"));
    pictures.records.push_back(MakeRecord(0, L"", recordBytes, 11, L"C:\\pictures\\forest2.jpg"));
    resources.pictures.push_back(std::move(pictures));
    // Two values, as many as the entry just added has records.
    resources.delays.push_back({0.1f, 0.2f});
    RecordEntry module{L"common_res.dll", 40, {}};
    // The record repeats the module and id of its entry and supplies the bytes that the second
    // slide's picture leaves out.
    module.records.push_back(MakeRecord(40, L"common_res.dll", recordBytes, 3, L""));
    resources.files.push_back(std::move(module));
    ImageEntry image;
    image.guid = L"{01234567-89AB-CDEF-0123-456789ABCDEF}";
    image.name = L"painted";
    image.flag = 1;
    image.image.name = L"painted.png";
    // Fixed at 16 bytes whatever recordBytes is, so this image has data even in the smallest
    // document. The size and the allocation below must stay equal.
    image.image.size = 16;
    image.image.data = std::make_unique<uint8_t[]>(16);
    resources.images.push_back(std::move(image));

    DS_IOF_W writer;
    // The order of these three writes is the layout of the document, and a reader has to take the
    // parts in the same order. Both the show and the resources must be completely filled by now,
    // since later changes would not reach the bytes.
    writer.WriteString(header);
    show.Write(writer);
    resources.Write(writer);
    return writer.TakeBytes();
}

}  // namespace sample
