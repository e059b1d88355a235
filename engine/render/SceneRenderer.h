#pragma once
// Draws a scene into its window at the frame's render slot: the sky, the lit meshes (one
// instanced draw per shared mesh), the trails, the world labels and then the screen
// canvases over everything. Everything flat (sky, trails, labels, HUD) goes through one
// vertex upload, drawn in a few ranges. The HUD is kept drawn in a texture, drawn again
// only where it changed (HudCache), and laid over each frame. On a software GL the sky and
// the meshes that stand still are kept drawn too (BackdropPlan), with the HUD kept laid
// over them in a second picture; the window takes that as one copy, and only what moves
// is drawn over it, with the HUD laid over again where it goes under it. It reads the
// renderer-free components the game writes (MeshFilter/MeshRenderer with their
// materials, Trail, Skybox, Canvas, Image, Text) and changes nothing in the scene.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/BackdropPlan.h"
#include "engine/render/FontFace.h"
#include "engine/render/GlProgram.h"
#include "engine/render/HudCache.h"
#include "engine/render/UiRuns.h"
#include "engine/render/MeshCache.h"
#include "engine/render/SpriteArt.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/UiAtlas.h"
#include "engine/render/UiBatch.h"
#include "engine/scene/Scene.h"

namespace engine {

class Animator;
class Button;
class Camera;
class Canvas;
class GameObject;
class Graphic;
class Image;
class MeshFilter;
class MeshRenderer;
class RectTransform;
class RenderWindow;
class Skybox;
class Text;
class Trail;

class SceneRenderer : public SceneSystem {
 public:
  struct FrameStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int trailPoints = 0;
    int worldQuads = 0;
    int screenQuads = 0;
    bool keptBackdrop = false;  // the frame copied the backdrop (BackdropPlan)
  };

  explicit SceneRenderer(RenderWindow& window);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The work that needs no GL: bakes the fonts and paints the icons (or reads them from
  // the baked art, UseBakedArt). It may run on another thread while the window opens;
  // Init runs it if nobody did.
  bool Prepare(std::string* error);
  // The UI art made at build time (UiArtFile), read by Prepare instead of making it; the
  // bytes must outlive the call. Art that does not read back is made after all.
  void UseBakedArt(std::span<const std::uint8_t> baked) { baked_ = baked; }
  // Builds the shaders and uploads the atlas; false with the reason.
  bool Init(std::string* error) { return StartInit(error) && FinishInit(error); }
  // Init in two halves, so the GL compiles and links the shaders while the caller does
  // other work in between (building the scene): StartInit hands the shaders and the
  // atlas to the GL without waiting on it; FinishInit asks how the programs went. Nothing
  // is drawn before FinishInit has succeeded.
  bool StartInit(std::string* error);
  bool FinishInit(std::string* error);
  // Draws this scene at every frame's render slot from now on (the GPU copies of the
  // meshes of a scene drawn before go).
  void Attach(Scene& scene);
  void Render() override {
    if (drawing_) Draw();
  }
  // Off: the render slot draws nothing (a scene run ahead without being shown).
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  // The parts of a frame, in drawing order. A part left out is prepared as usual but not
  // drawn: what a frame saves without it is what it costs (RenderBench --parts).
  // kBackdrop is no picture of its own: without it every frame draws the sky and every
  // opaque mesh itself, straight into the window, instead of copying those that stand
  // still (BackdropPlan). Nor is kHudTexture: without it the HUD is drawn into every
  // frame in its order, as where the GL cannot draw into a texture.
  enum Part : unsigned {
    kSky = 1,
    kOpaque = 2,
    kTrails = 4,
    kSeeThrough = 8,
    kWorldLabels = 16,
    kHud = 32,
    kBackdrop = 64,
    kHudTexture = 128,
  };
  void LeaveOut(unsigned parts) { leftOut_ = parts; }
  // Draws the attached scene now (used again for a screenshot after the last frame).
  void Draw();

  SpriteLibrary& Sprites() { return sprites_; }
  const FrameStats& Stats() const { return stats_; }
  const MeshCache& Meshes() const { return *meshes_; }

 private:
  struct MeshItem {
    GameObject* object = nullptr;
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = nullptr;
  };
  struct GraphicItem {
    Graphic* graphic = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    RectTransform* rect = nullptr;
    // The button whose face this image is (greyed out while not interactable).
    Button* button = nullptr;
    Animator* animator = nullptr;
  };
  struct MeshDraw {
    const Mesh* mesh = nullptr;
    bool transparent = false;
    std::uint32_t index = 0;  // into instances_
    float scale = 1.0f;       // the instance's largest axis scale
    bool settled = false;     // stood still long enough to be in the backdrop
  };
  struct Instance {
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
  };
  struct Visible {
    const GraphicItem* item = nullptr;
    const Canvas* canvas = nullptr;
  };

  // Finds the drawable components again when objects were added since the last look.
  void Rescan();
  // The sky's gradient, tinted by the Skybox's "_Tint", as quads in screen pixels.
  void AddSky(const Camera* camera);
  glm::vec3 SkyTint(const Camera* camera) const;
  // draws_[first, last), all opaque or all see-through.
  void DrawMeshes(const glm::mat4& viewProj, const Camera& camera, std::size_t first, std::size_t last,
                  bool transparent);
  // The frame's mesh draws, sorted, and whether they go through the backdrop (backdropMode_).
  void CollectMeshes(const glm::mat4& viewProj, const Camera& camera);
  // Instanced draws of draws_[first, last), one per shared mesh.
  void DrawRuns(std::size_t first, std::size_t last);
  // Camera-facing ribbons, as world quads fading from start to end colour.
  void AddTrails(const Camera& camera);
  void CollectWidgets();
  void BuildScreenWidgets();
  void BuildWorldWidgets(const Camera& camera);
  void UploadUi();
  // Quads [firstQuad, endQuad) of the flat list, with the widget shader or the plain one.
  // Draws the quads in [firstQuad, endQuad), all plain or in runs of one kind each.
  void DrawUi(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad, bool plain = false);
  // program: an index into uiPrograms_, or negative for the plain program (-2: opaque
  // quads, drawn with blending off).
  void DrawUiRun(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad, int program);
  void AddGraphic(const GraphicItem& item, const glm::mat4& toOutput, float pixelsPerUnit, float outlineAlpha,
                  const Rect& rect);
  // The HUD texture of the window's size; false (and the HUD is drawn straight into the
  // frame from then on) if the GL cannot draw into one.
  bool HudTarget();
  // The UI atlas's levels to the GL (the CPU's copy goes).
  void UploadAtlas();
  // The GL's errors since start-up (reported) and whether the HUD texture can be drawn into.
  void CheckAfterFirstFrame();
  // The texture and its framebuffer of that size, not yet asked whether they are complete.
  void MakeHudTarget(int width, int height);
  // Whether the GL can draw into the HUD texture; if not, both go and the HUD is drawn
  // straight into the frame from then on.
  bool CheckHudTarget();
  // Adds to the batch what the HUD's texture needs, after the HUD quads [firstQuad,
  // endQuad): for each place to draw again the quads that reach into it, then the
  // rectangles of its cover.
  void AddHudCover(std::size_t firstQuad, std::size_t endQuad);
  // Draws the HUD again into its texture where it changed.
  void RedrawHud(const glm::mat4& matrix);
  // Lays the HUD's texture over the bound picture through the quads [firstQuad, endQuad).
  void LayHud(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad);
  // A quad over each box reading the HUD's texture (or, upsideDown, a target's) a texel
  // to a pixel.
  void AddHudBoxes(const std::vector<HudCache::Box>& boxes, bool upsideDown = false);
  void MarkDynamicTiles(const glm::mat4& viewProj, std::size_t firstQuad, std::size_t endQuad);
  void Compose(const glm::mat4& pixels, bool whole);
  void Stream(GLenum target, GLuint buffer, std::size_t bytes, const void* data, std::size_t& capacity);
  // A colour texture and a depth buffer to draw into.
  struct Target {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
  };
  // The backdrop's target, of the window's size, made when first needed; false (and
  // every frame is drawn whole from then on) where the GL cannot make it.
  bool BackdropTarget();
  bool MakeBackdropTarget(int width, int height);
  void DropTarget(Target& target);
  void DropBackdropTarget();
  void CopyBox(GLuint from, GLuint to, const HudCache::Box& box, bool intoWindow, GLbitfield mask);
  // Copies the backdrop, or the composed picture, into the window (`pixels`: screen units
  // to clip space); false (and no backdrop from now on) if the GL refused the copy.
  bool CopyBackdrop(const glm::mat4& pixels, bool composed);

  RenderWindow& window_;
  const GlApi& gl_;
  Scene* scene_ = nullptr;

  UiAtlas atlas_;
  FontFace regular_;
  FontFace bold_;
  SpriteArt art_;
  SpriteLibrary sprites_;
  std::unique_ptr<UiBatch> batch_;
  std::unique_ptr<MeshCache> meshes_;

  GlProgram meshProgram_;
  // The flat quads' programs: atlas (sprites, text), boxes, the HUD's texture laid over
  // the frame, and plainProgram_.
  static constexpr int kUiPrograms = 3;
  static constexpr int kCopyProgram = 2;
  GlProgram uiPrograms_[kUiPrograms];
  GLint uiMatrices_[kUiPrograms] = {-1, -1, -1};
  GlProgram plainProgram_;
  // Uniform locations, looked up once.
  struct MeshUniforms {
    GLint viewProj = -1;
    GLint lightDir = -1;
    GLint viewDir = -1;
    GLint lightColor = -1;
    GLint skyAmbient = -1;
    GLint groundAmbient = -1;
  } meshUniforms_;
  GLint plainMatrix_ = -1;
  // The atlas and its smaller levels, made by Prepare, freed once uploaded.
  std::vector<std::vector<std::uint8_t>> atlasLevels_;
  bool prepared_ = false;
  std::span<const std::uint8_t> baked_;
  GLuint atlasTexture_ = 0;
  // The HUD as last drawn, and where it changed since (HudCache).
  HudCache hudCache_;
  GLuint hudFramebuffer_ = 0;
  GLuint hudTexture_ = 0;
  int hudWidth_ = 0;
  int hudHeight_ = 0;
  bool hudUnsupported_ = false;
  // The batch's quads for each of hudCache_.Redraws(), and where the cover's begin.
  std::vector<std::pair<std::size_t, std::size_t>> hudRedrawRanges_;
  // The quads of one place drawn again, and the order they are drawn in.
  std::vector<UiVertex> hudRedrawQuads_;
  UiRunOrder hudRunOrder_;
  std::size_t hudCoverFirst_ = 0;  // the batch's quads over the HUD's cover
  std::size_t hudCoverEnd_ = 0;
  // The sky and the opaque meshes that stand still, kept drawn (BackdropPlan).
  BackdropPlan backdrop_;
  BackdropPlan::Mode backdropMode_ = BackdropPlan::Mode::kDirect;
  std::size_t backdropDraws_ = 0;  // the draws_ at the front that the backdrop holds
  // It is drawn into a target of its own (upside down, see MakeBackdropTarget) and copied
  // into the window, colour and depth, where the rest of the frame is drawn over it.
  Target backdropTarget_;
  // The backdrop with the HUD laid over it (Compose), and whether it is up to date.
  Target composedTarget_;
  bool composedValid_ = false;
  // The HUD's tiles that something of the frame's own reaches into, and the part of the
  // cover under those (laid over the window again).
  std::vector<unsigned char> dynamicTiles_;
  std::vector<HudCache::Box> hudUnder_;
  std::size_t hudUnderFirst_ = 0;      // the batch's quads over hudUnder_,
  std::size_t hudUnderEnd_ = 0;        // then over each of the HUD's redraws
  std::size_t hudRedrawBoxesEnd_ = 0;  // then over hudUnder_ again, reading the backdrop
  std::size_t hudBackdropBoxesEnd_ = 0;
  int backdropWidth_ = 0;
  int backdropHeight_ = 0;
  GLint windowFramebuffer_ = 0;
  bool backdropCopied_ = false;  // a copy has gone through (the GL was asked once)
  bool backdropUnsupported_ = false;
  bool drawingUpsideDown_ = false;  // the pass being drawn goes into the backdrop: winding turns
  GLuint instanceBuffer_ = 0;
  GLuint uiVao_ = 0;
  GLuint uiBuffer_ = 0;
  GLuint uiIndexBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  std::size_t uiCapacity_ = 0;
  std::size_t uiQuadIndices_ = 0;  // quads the index buffer covers

  // Drawable components, in scene order; refreshed when the scene grows.
  std::size_t scannedObjects_ = 0;
  std::vector<MeshItem> meshItems_;
  std::vector<GraphicItem> graphicItems_;
  std::vector<Trail*> trails_;
  Skybox* sky_ = nullptr;

  // Frame scratch, kept between frames so drawing allocates nothing once warmed up.
  std::vector<MeshDraw> draws_;
  std::vector<Instance> instances_;
  std::vector<Instance> sortedInstances_;
  std::vector<Visible> screenVisible_;
  std::vector<Visible> worldVisible_;
  std::vector<std::uint32_t> uiIndexScratch_;
  std::size_t opaqueDraws_ = 0;
  bool viewMirrored_ = false;
  // Screen pixels per world unit (orthographic view), or 0 when it varies (perspective).
  float pixelsPerWorld_ = 0.0f;

  FrameStats stats_;
  bool started_ = false;  // StartInit done
  bool ready_ = false;    // FinishInit done
  std::int64_t framesDrawn_ = 0;
  bool drawing_ = true;
  unsigned leftOut_ = 0;
};

}  // namespace engine
