/*
 * Lists the classes the packer can make from a scene description, as one constant per class. The
 * first template argument is the class, the second the root of the reader family whose table it
 * joins. The constants sit in unnamed namespaces and nothing here uses them by name: constructing
 * them at program start is their whole purpose. UnpackableClasses later compares a family's table
 * with the reader's entries for the same root, so a class left out here shows up there by name.
 */
#include "tools/SceneClasses.h"

#include "effects/BackgroundCopy.h"
#include "effects/LightFX.h"
#include "effects/PatternBrush.h"
#include "effects/UnderwaterFX.h"
#include "effects/WaterFX.h"
#include "effects/WavesFX.h"
#include "layers/Light2D.h"
#include "layers/MatrixCodeLight.h"
#include "objects3d/Array3DIn2D.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "particles/FlowConstructor.h"
#include "particles/RainConstructor.h"
#include "scene/SlideContainer.h"
#include "sound/SoundConstructors.h"
// Swimmers, fliers and atmosphere.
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
// Distortions, waterfall and fire.
#include "effects/BendFX.h"
#include "effects/ExpandFX.h"
#include "effects/FireFX.h"
#include "effects/MoveFX.h"
#include "effects/RadialWaveFX.h"
#include "effects/RotationFX.h"
#include "effects/WaterfallFX.h"
// Layer variants.
#include "layers/FakeLake2D.h"
#include "layers/FakeUndervater.h"
#include "layers/FlameLight.h"
#include "layers/GlassBallLight.h"
#include "layers/WaterRingLight.h"

namespace gwpack {
namespace {

// Slides.
const PackableClass<DS_SlideContainer, DS_SlideContainer> kSlideContainer;
// Layers.
const PackableClass<DS_2D_Light, DS_2D_Light> kLight2D;
// A layer names DS_2D_Light as its root, while the slide container above is its own root. The root
// decides which table is filled: under another root this class would be missing from the layer
// table, and UnpackableClasses<DS_2D_Light> would report it if the reader knows it.
const PackableClass<DS_MatrixCodeLight, DS_2D_Light> kMatrixCodeLight;
// Object constructors.
const PackableClass<DS_FlowConstructor, DS_ABObj_Constructor> kFlowConstructor;
// Static objects of different source files are constructed in no fixed order between them. Code
// that needs a complete table must therefore run after static initialization, not from another
// file's global constructor, where the table could still be empty.
const PackableClass<DS_RainConstructor, DS_ABObj_Constructor> kRainConstructor;
const PackableClass<DS_WAV_Constructor, DS_ABObj_Constructor> kWavConstructor;
// 3D objects.
const PackableClass<DS_ButterflyConstructor, DS_ABObj_Constructor> kButterflyConstructor;
const PackableClass<DS_ClockConstructor, DS_ABObj_Constructor> kClockConstructor;
const PackableClass<DS_3D_in_2D_array_Constructor, DS_ABObj_Constructor> k3DIn2DArrayConstructor;
// Screen effects.
const PackableClass<DS_PatternBrush, DS_ABObj_Constructor> kPatternBrush;
// The list goes by class, not by header: no header is included under this class's name, yet it
// needs a line of its own beside DS_PatternBrush.
const PackableClass<DS_PatternBrushC, DS_ABObj_Constructor> kPatternBrushC;
const PackableClass<DS_BackgroundCopy, DS_ABObj_Constructor> kBackgroundCopy;
const PackableClass<DS_WavesFX, DS_ABObj_Constructor> kWavesFX;
const PackableClass<DS_UnderwaterFX, DS_ABObj_Constructor> kUnderwaterFX;
const PackableClass<DS_LightFX, DS_ABObj_Constructor> kLightFX;
const PackableClass<DS_WaterFX, DS_ABObj_Constructor> kWaterFX;
// Swimmers, fliers and atmosphere.
const PackableClass<DS_FishConstructor, DS_ABObj_Constructor> kFishConstructor;
const PackableClass<DS_BirdConstructor, DS_ABObj_Constructor> kBirdConstructor;
const PackableClass<DS_GhostConstructor, DS_ABObj_Constructor> kGhostConstructor;
const PackableClass<DS_FogConstructor, DS_ABObj_Constructor> kFogConstructor;
const PackableClass<DS_LightingConstructor, DS_ABObj_Constructor> kLightingConstructor;
const PackableClass<DS_GrassConstructor, DS_ABObj_Constructor> kGrassConstructor;
const PackableClass<DS_SparkleConstructor, DS_ABObj_Constructor> kSparkleConstructor;
const PackableClass<DS_GodRayConstructor, DS_ABObj_Constructor> kGodRayConstructor;
// Static objects, glows, explosions and text.
const PackableClass<DS_StatObjConstructor, DS_ABObj_Constructor> kStatObjConstructor;
const PackableClass<DS_FlowerConstructor, DS_ABObj_Constructor> kFlowerConstructor;
const PackableClass<DS_DischargeConstructor, DS_ABObj_Constructor> kDischargeConstructor;
// UnpackableClasses looks up whole names, so the line for DS_DischargeConstructor does not stand
// in for this class, however alike the two are named.
const PackableClass<DS_DischargeFXConstructor, DS_ABObj_Constructor> kDischargeFXConstructor;
const PackableClass<DS_ExplosionConstructor, DS_ABObj_Constructor> kExplosionConstructor;
const PackableClass<DS_StaticTextConstructor, DS_ABObj_Constructor> kStaticTextConstructor;

}  // namespace
}  // namespace gwpack

// Particle generators.
#include "particles/LightningGenerator.h"
#include "particles/OriginGenerator.h"
#include "particles/PlantGenerator.h"
#include "particles/SingleRectGenerator.h"
#include "particles/SmokeGenerator.h"
#include "particles/StringGenerator.h"

namespace gwpack {
namespace {

// This block reopens the same unnamed namespace, so a constant here must not reuse a name from the
// block above. The generators share the root DS_ABObj_Constructor with the object constructors and
// effects, and so land in the same table.
const PackableClass<DS_SingleRectGN, DS_ABObj_Constructor> kSingleRectGN;
const PackableClass<DS_Plant, DS_ABObj_Constructor> kPlant;
const PackableClass<DS_ParticleOriginGenerator, DS_ABObj_Constructor> kParticleOriginGenerator;
const PackableClass<DS_Smoke, DS_ABObj_Constructor> kSmoke;
const PackableClass<DS_StringGenerator, DS_ABObj_Constructor> kStringGenerator;
const PackableClass<DS_LightningGN, DS_ABObj_Constructor> kLightningGN;
// Distortions, waterfall and fire.
const PackableClass<DS_MoveFX, DS_ABObj_Constructor> kMoveFX;
// Position in the list does not matter to UnpackableClasses, which finds classes by name; the
// groups only help a reader.
const PackableClass<DS_ExpandFX, DS_ABObj_Constructor> kExpandFX;
const PackableClass<DS_RadialWaveFX, DS_ABObj_Constructor> kRadialWaveFX;
const PackableClass<DS_RotationFX, DS_ABObj_Constructor> kRotationFX;
const PackableClass<DS_BendFX, DS_ABObj_Constructor> kBendFX;
const PackableClass<DS_WaterfallFX, DS_ABObj_Constructor> kWaterfallFX;
const PackableClass<DS_FireFX, DS_ABObj_Constructor> kFireFX;
// Layer variants.
const PackableClass<FakeUndervater, DS_2D_Light> kFakeUndervater;
// Back to the layer root: these variants join DS_2D_Light and DS_MatrixCodeLight in one table,
// although they are listed after the objects.
const PackableClass<FakeLake2D, DS_2D_Light> kFakeLake2D;
const PackableClass<DS_WaterRingLight, DS_2D_Light> kWaterRingLight;
const PackableClass<DS_GlassBallLight, DS_2D_Light> kGlassBallLight;
const PackableClass<DS_FlameLight, DS_2D_Light> kFlameLight;

}  // namespace
}  // namespace gwpack
