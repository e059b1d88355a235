#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/render/EmbeddedFonts.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiArtFile.h"
#include "engine/render/UiRuns.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Skybox.h"
#include "engine/scene/Trail.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetRaycast.h"

namespace engine {
namespace {

const std::string kColorProperty = "_Color";
const std::string kTintProperty = "_Tint";

// UI vertex attribute locations.
constexpr GLuint kUiPosition = 0;
constexpr GLuint kUiUv = 1;
constexpr GLuint kUiColor = 2;
constexpr GLuint kUiShape = 3;

// A mesh drawn smaller than this (its bounding diameter, in pixels) uses its coarse copy.
constexpr float kCoarseBelowPixels = 64.0f;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Turns a picture upside down in clip space.
const glm::mat4 kFlipY = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));

// Desktop GL names that the ES 3.0 header lacks.
constexpr GLenum kGlBgra = 0x80E1;
constexpr GLenum kGlDepthComponent32 = 0x81A7;

glm::vec3 Saturate(glm::vec3 v) { return glm::clamp(v, glm::vec3(0.0f), glm::vec3(1.0f)); }

// A button that cannot be pressed now shows it: its face loses most of its colour.
glm::vec4 Greyed(glm::vec4 c) {
  const float luma = glm::dot(glm::vec3(c), glm::vec3(0.3f, 0.59f, 0.11f));
  return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(luma), 0.8f) * 0.82f, c.w);
}

}  // namespace

SceneRenderer::SceneRenderer(RenderWindow& window) : window_(window), gl_(window.Gl()) {}

SceneRenderer::~SceneRenderer() {
  if (gl_.DeleteBuffers == nullptr) return;
  const GLuint buffers[] = {instanceBuffer_, uiBuffer_, uiIndexBuffer_};
  for (const GLuint b : buffers)
    if (b != 0) gl_.DeleteBuffers(1, &b);
  if (uiVao_ != 0) gl_.DeleteVertexArrays(1, &uiVao_);
  if (atlasTexture_ != 0) gl_.DeleteTextures(1, &atlasTexture_);
  if (hudTexture_ != 0) gl_.DeleteTextures(1, &hudTexture_);
  if (hudFramebuffer_ != 0) gl_.DeleteFramebuffers(1, &hudFramebuffer_);
  DropBackdropTarget();
  meshes_.reset();
}

bool SceneRenderer::Prepare(std::string* error) {
  if (prepared_) return true;
  std::string scratch;
  if (error == nullptr) error = &scratch;
  const UiArt art{atlas_, regular_, bold_, art_, atlasLevels_};
  std::string bakedError;
  if (!baked_.empty() && !UiArtFile::Read(baked_, art, &bakedError))
    std::fprintf(stderr, "pinspiral: %s; making it again\n", bakedError.c_str());
  if (atlasLevels_.empty() && !UiArtFile::Make(RegularFontFile(), BoldFontFile(), art, error)) return false;
  batch_ = std::make_unique<UiBatch>(regular_, bold_, art_, atlas_);
  prepared_ = true;
  return true;
}

bool SceneRenderer::StartInit(std::string* error) {
  if (started_) return true;
  std::string scratch;
  if (error == nullptr) error = &scratch;
  if (!window_.IsOpen()) {
    *error = "the window is not open";
    return false;
  }
  meshes_ = std::make_unique<MeshCache>(gl_);

  // Every program is handed to the GL before any is asked how it went, and before the
  // HUD's art is read (when it was not made beside the window's opening), so the GL
  // compiles them meanwhile.
  meshProgram_.Start(gl_, shaders::kMeshVertex, shaders::kPlainFragment,
                     {{kAttribPosition, "aPosition"}, {kAttribNormal, "aNormal"}, {kAttribModel, "aModel0"},
                      {kAttribModel + 1, "aModel1"}, {kAttribModel + 2, "aModel2"}, {kAttribModel + 3, "aModel3"},
                      {kAttribColor, "aColor"}, {kAttribTint, "aTint"}});
  plainProgram_.Start(gl_, shaders::kPlainVertex, shaders::kPlainFragment,
                      {{kUiPosition, "aPosition"}, {kUiColor, "aColor"}});
  const char* uiFragments[kUiPrograms] = {shaders::kUiAtlasFragment, shaders::kUiBoxFragment,
                                          shaders::kUiCopyFragment};
  // A kept backdrop only where shading costs more than copying memory, and where a plain
  // target keeps every sample the window has: on a GPU the copies would cost memory and
  // battery for pixels it shades almost for free.
  backdropUnsupported_ = window_.Samples() > 1 || !window_.IsSoftware();
  for (int k = 0; k < kUiPrograms; ++k)
    uiPrograms_[k].Start(gl_, shaders::kUiVertex, uiFragments[k],
                         {{kUiPosition, "aPosition"}, {kUiUv, "aUv"}, {kUiColor, "aColor"}, {kUiShape, "aShape"}});
  gl_.Flush();
  if (!Prepare(error)) return false;
  // The HUD's texture for the window as it opened; whether the GL can draw into it is
  // asked after the first frame, so that frame need not wait for the answer.
  MakeHudTarget(std::max(window_.Width(), 1), std::max(window_.Height(), 1));

  gl_.GenBuffers(1, &instanceBuffer_);

  gl_.GenVertexArrays(1, &uiVao_);
  gl_.GenBuffers(1, &uiBuffer_);
  gl_.GenBuffers(1, &uiIndexBuffer_);
  gl_.BindVertexArray(uiVao_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);
  gl_.EnableVertexAttribArray(kUiPosition);
  gl_.VertexAttribPointer(kUiPosition, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, position)));
  gl_.EnableVertexAttribArray(kUiUv);
  gl_.VertexAttribPointer(kUiUv, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, uv)));
  gl_.EnableVertexAttribArray(kUiColor);
  gl_.VertexAttribPointer(kUiColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), Offset(offsetof(UiVertex, color)));
  gl_.EnableVertexAttribArray(kUiShape);
  gl_.VertexAttribPointer(kUiShape, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, shape)));
  gl_.BindVertexArray(0);
  // Sent now: a browser's GL runs in another process and starts on commands only once
  // they are flushed.
  gl_.Flush();
  started_ = true;
  return true;
}

bool SceneRenderer::FinishInit(std::string* error) {
  std::string scratch;
  if (error == nullptr) error = &scratch;
  if (ready_) return true;
  if (!started_) {
    *error = "the renderer was not started";
    return false;
  }
  if (!meshProgram_.Finish(error) || !plainProgram_.Finish(error)) return false;
  for (int k = 0; k < kUiPrograms; ++k) {
    GlProgram& program = uiPrograms_[k];
    if (!program.Finish(error)) return false;
    uiMatrices_[k] = program.Uniform("uMatrix");
    gl_.UseProgram(program.Id());
    if (const GLint atlas = program.Uniform("uAtlas"); atlas >= 0) gl_.Uniform1i(atlas, 0);
  }
  meshUniforms_.viewProj = meshProgram_.Uniform("uViewProj");
  meshUniforms_.lightDir = meshProgram_.Uniform("uLightDir");
  meshUniforms_.viewDir = meshProgram_.Uniform("uViewDir");
  meshUniforms_.lightColor = meshProgram_.Uniform("uLightColor");
  meshUniforms_.skyAmbient = meshProgram_.Uniform("uSkyAmbient");
  meshUniforms_.groundAmbient = meshProgram_.Uniform("uGroundAmbient");
  plainMatrix_ = plainProgram_.Uniform("uMatrix");
  gl_.UseProgram(0);
  // The atlas goes after the questions above: a browser's GL answers them only once it
  // has done everything sent before them, and the first frame is the first to use it.
  UploadAtlas();
  ready_ = true;
  return true;
}

// Each question to a browser's GL waits for it to catch up, behind whatever else its
// process is busy with: the ones the first frame can do without are asked before the
// second, when the first has been drawn.
void SceneRenderer::CheckAfterFirstFrame() {
  if (const GLenum fault = gl_.GetError(); fault != GL_NO_ERROR)
    std::fprintf(stderr, "pinspiral: OpenGL error %u while setting up the renderer or drawing the first frame\n",
                 static_cast<unsigned>(fault));
  if (hudTexture_ != 0) CheckHudTarget();
}

void SceneRenderer::UploadAtlas() {
  if (atlasTexture_ == 0) gl_.GenTextures(1, &atlasTexture_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, atlasTexture_);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int l = 0, w = UiAtlas::kWidth, h = UiAtlas::kHeight; l < static_cast<int>(atlasLevels_.size());
       ++l, w /= 2, h /= 2)
    gl_.TexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   atlasLevels_[static_cast<std::size_t>(l)].data());
  atlasLevels_ = {};
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, UiArtFile::kLevels);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.Flush();
}

void SceneRenderer::Attach(Scene& scene) {
  scene_ = &scene;
  scannedObjects_ = 0;
  // The meshes of the scene drawn before (a game started over) are gone, and the new
  // scene's may stand where they stood: the GPU copies go with them.
  if (meshes_ != nullptr) meshes_->Clear();
  scene.AddSystem(this);
}

void SceneRenderer::Rescan() {
  const auto& objects = scene_->Objects();
  if (objects.size() == scannedObjects_) return;
  scannedObjects_ = objects.size();
  meshItems_.clear();
  graphicItems_.clear();
  trails_.clear();
  sky_ = nullptr;
  for (const auto& owned : objects) {
    GameObject& object = *owned;
    MeshItem mesh{&object, nullptr, nullptr};
    Button* button = nullptr;
    Animator* animator = nullptr;
    RectTransform* rect = nullptr;
    const std::size_t firstGraphic = graphicItems_.size();
    for (const auto& component : object.GetComponents()) {
      Component* c = component.get();
      if (auto* filter = dynamic_cast<MeshFilter*>(c)) mesh.filter = filter;
      else if (auto* renderer = dynamic_cast<MeshRenderer*>(c)) mesh.renderer = renderer;
      else if (auto* trail = dynamic_cast<Trail*>(c)) trails_.push_back(trail);
      else if (auto* sky = dynamic_cast<Skybox*>(c)) sky_ = sky_ != nullptr ? sky_ : sky;
      else if (auto* b = dynamic_cast<Button*>(c)) button = b;
      else if (auto* a = dynamic_cast<Animator*>(c)) animator = a;
      else if (auto* r = dynamic_cast<RectTransform*>(c)) rect = r;
      else if (auto* graphic = dynamic_cast<Graphic*>(c)) {
        GraphicItem item;
        item.graphic = graphic;
        item.image = dynamic_cast<Image*>(graphic);
        item.text = dynamic_cast<Text*>(graphic);
        graphicItems_.push_back(item);
      }
    }
    if (mesh.filter != nullptr && mesh.renderer != nullptr) meshItems_.push_back(mesh);
    // A graphic without a rectangle has no place to be drawn.
    if (rect == nullptr) {
      graphicItems_.resize(firstGraphic);
      continue;
    }
    for (std::size_t i = firstGraphic; i < graphicItems_.size(); ++i) {
      GraphicItem& item = graphicItems_[i];
      item.rect = rect;
      item.animator = animator;
      if (button != nullptr && item.image != nullptr && button->image == item.image) item.button = button;
    }
  }
  backdrop_.Reset(meshItems_.size());
}

void SceneRenderer::Stream(GLenum target, GLuint buffer, std::size_t bytes, const void* data, std::size_t& capacity) {
  gl_.BindBuffer(target, buffer);
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  // A fresh store each frame: the driver need not wait for the last frame's draws.
  gl_.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) gl_.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void SceneRenderer::Draw() {
  if (!ready_ || scene_ == nullptr) return;
  if (++framesDrawn_ == 2) CheckAfterFirstFrame();
  stats_ = FrameStats{};
  Rescan();
  Camera* camera = scene_->mainCamera;
  if (camera != nullptr && !camera->IsActive()) camera = nullptr;

  // Every flat thing of the frame goes into one vertex list, in drawing order: the sky,
  // the trails, the world labels, the HUD.
  batch_->Clear();
  CollectWidgets();
  AddSky(camera);
  const std::size_t skyEnd = batch_->QuadCount();
  if (camera != nullptr) AddTrails(*camera);
  const std::size_t trailsEnd = batch_->QuadCount();
  if (camera != nullptr) BuildWorldWidgets(*camera);
  const std::size_t worldEnd = batch_->QuadCount();
  BuildScreenWidgets();
  const std::size_t screenEnd = batch_->QuadCount();
  const auto shown = [&](Part part) { return (leftOut_ & part) == 0; };
  // The HUD goes through its texture unless the GL cannot draw into one.
  const bool hudCached = shown(kHud) && shown(kHudTexture) && HudTarget();
  if (hudCached) {
    const float pixelsPerUnit =
        static_cast<float>(window_.Width()) / static_cast<float>(std::max(scene_->screenWidth, 1));
    const std::span<const UiVertex> hud(batch_->Vertices().data() + worldEnd * 4, (screenEnd - worldEnd) * 4);
    hudCache_.Update(hud, window_.Width(), window_.Height(), pixelsPerUnit);
    AddHudCover(worldEnd, screenEnd);
  }
  glm::mat4 viewProj(1.0f);
  backdropMode_ = BackdropPlan::Mode::kDirect;
  backdropDraws_ = 0;
  if (camera != nullptr) {
    viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
    CollectMeshes(viewProj, *camera);
  }
  // The backdrop's target is made with the first backdrop, not for the first frame,
  // which then waits for nothing more than it did.
  if (backdropMode_ != BackdropPlan::Mode::kDirect && ((leftOut_ & kBackdrop) != 0 || !BackdropTarget())) {
    // The plan's backdrop is not drawn this frame: it must not take it as drawn.
    backdropMode_ = BackdropPlan::Mode::kDirect;
    backdropDraws_ = 0;
    backdrop_.Invalidate();
  }
  // With a backdrop the HUD is kept laid over it too, and laid over the window only
  // where something of the frame's own goes under it.
  bool composing = hudCached && backdropMode_ != BackdropPlan::Mode::kDirect && composedTarget_.framebuffer != 0;
  if (composing) {
    MarkDynamicTiles(viewProj, skyEnd, worldEnd);
    hudCache_.SplitCover(dynamicTiles_, hudUnder_);
    hudUnderFirst_ = batch_->QuadCount();
    AddHudBoxes(hudUnder_);
    hudUnderEnd_ = batch_->QuadCount();
    AddHudBoxes(hudCache_.Redraws());
    hudRedrawBoxesEnd_ = batch_->QuadCount();
    // Where something of the frame's own goes under the HUD, the backdrop without it.
    AddHudBoxes(hudUnder_, true);
    hudBackdropBoxesEnd_ = batch_->QuadCount();
  } else {
    // The HUD drawn again now is not in the composed picture.
    composedValid_ = false;
  }
  UploadUi();

  const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(std::max(scene_->screenWidth, 1)), 0.0f,
                                      static_cast<float>(std::max(scene_->screenHeight, 1)), -1.0f, 1.0f);
  if (hudCached) RedrawHud(pixels);
  // The sky and the opaque meshes [first, last), into the bound framebuffer: upside down
  // into the backdrop (see MakeBackdropTarget).
  const auto drawBack = [&](std::size_t first, std::size_t last, bool upsideDown) {
    drawingUpsideDown_ = upsideDown;
    gl_.Viewport(0, 0, window_.Width(), window_.Height());
    gl_.Disable(GL_CULL_FACE);
    gl_.DepthMask(GL_TRUE);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    // First and with no depth test: on a software renderer that is cheaper than drawing
    // it after the opaque meshes and testing every pixel against their depth.
    if (shown(kSky)) DrawUi(upsideDown ? kFlipY * pixels : pixels, 0, skyEnd, true);
    if (camera != nullptr && shown(kOpaque)) {
      gl_.Enable(GL_DEPTH_TEST);
      gl_.DepthFunc(GL_LEQUAL);
      DrawMeshes(upsideDown ? kFlipY * viewProj : viewProj, *camera, first, last, false);
    }
    drawingUpsideDown_ = false;
  };
  if (backdropMode_ == BackdropPlan::Mode::kRedraw) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, backdropTarget_.framebuffer);
    drawBack(0, backdropDraws_, true);
  }
  if (composing) Compose(pixels, backdropMode_ == BackdropPlan::Mode::kRedraw || !composedValid_);
  if (backdropMode_ != BackdropPlan::Mode::kDirect && !CopyBackdrop(pixels, composing)) {
    backdropMode_ = BackdropPlan::Mode::kDirect;
    backdropDraws_ = 0;
    composing = false;
  }
  if (backdropMode_ == BackdropPlan::Mode::kDirect) drawBack(0, 0, false);
  gl_.Viewport(0, 0, window_.Width(), window_.Height());
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_BLEND);
  gl_.DepthMask(GL_TRUE);

  if (camera != nullptr) {
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    if (shown(kOpaque)) DrawMeshes(viewProj, *camera, backdropDraws_, opaqueDraws_, false);
    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    if (shown(kTrails)) DrawUi(viewProj, skyEnd, trailsEnd, true);
    if (shown(kSeeThrough)) DrawMeshes(viewProj, *camera, opaqueDraws_, draws_.size(), true);
    // Labels stay readable wherever the road passes in front of them.
    gl_.Disable(GL_DEPTH_TEST);
    if (shown(kWorldLabels)) DrawUi(viewProj, trailsEnd, worldEnd);
  }
  gl_.Disable(GL_DEPTH_TEST);
  gl_.DepthMask(GL_FALSE);
  gl_.Enable(GL_BLEND);
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (hudCached) {
    if (composing) {
      LayHud(pixels, hudUnderFirst_, hudUnderEnd_);
    } else {
      LayHud(pixels, hudCoverFirst_, hudCoverEnd_);
    }
  } else if (shown(kHud)) {
    DrawUi(pixels, worldEnd, screenEnd);
  }

  stats_.keptBackdrop = backdropMode_ != BackdropPlan::Mode::kDirect;
  stats_.worldQuads = static_cast<int>(worldEnd - trailsEnd);
  stats_.screenQuads = static_cast<int>(screenEnd - worldEnd);
  gl_.DepthMask(GL_TRUE);
}

bool SceneRenderer::HudTarget() {
  if (hudUnsupported_) return false;
  const int width = std::max(window_.Width(), 1);
  const int height = std::max(window_.Height(), 1);
  if (hudTexture_ != 0 && width == hudWidth_ && height == hudHeight_) return true;
  MakeHudTarget(width, height);
  return CheckHudTarget();
}

void SceneRenderer::MakeHudTarget(int width, int height) {
  if (hudTexture_ == 0) gl_.GenTextures(1, &hudTexture_);
  if (hudFramebuffer_ == 0) gl_.GenFramebuffers(1, &hudFramebuffer_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, hudTexture_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // A texel to a pixel: the nearest texel is the one under the pixel.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint previous = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, hudFramebuffer_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hudTexture_, 0);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  hudWidth_ = width;
  hudHeight_ = height;
  hudCache_.Invalidate();
}

// Asking the GL waits for it to have done everything sent before: the texture made at
// start-up is asked about before the second frame (its first frame, should the GL not
// draw into it, shows no HUD).
bool SceneRenderer::CheckHudTarget() {
  GLint previous = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, hudFramebuffer_);
  const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (complete) return true;
  std::fputs("pinspiral: cannot draw the HUD into a texture; drawing it into every frame\n", stderr);
  gl_.DeleteFramebuffers(1, &hudFramebuffer_);
  gl_.DeleteTextures(1, &hudTexture_);
  hudFramebuffer_ = 0;
  hudTexture_ = 0;
  hudWidth_ = 0;
  hudHeight_ = 0;
  hudUnsupported_ = true;
  return false;
}

bool SceneRenderer::BackdropTarget() {
  if (backdropUnsupported_) return false;
  const int width = std::max(window_.Width(), 1);
  const int height = std::max(window_.Height(), 1);
  if (backdropTarget_.framebuffer != 0 && width == backdropWidth_ && height == backdropHeight_) return true;
  DropBackdropTarget();
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &windowFramebuffer_);
  if (MakeBackdropTarget(width, height) && gl_.GetError() == GL_NO_ERROR) {
    backdropWidth_ = width;
    backdropHeight_ = height;
    backdrop_.Invalidate();
    return true;
  }
  std::fputs("pinspiral: cannot keep the backdrop in a texture; drawing every frame whole\n", stderr);
  DropBackdropTarget();
  backdropUnsupported_ = true;
  backdrop_.Disable();
  return false;
}

// The backdrop goes into the window as a copy of memory, colour and depth at once, when
// its formats are the window's and its rows run the same way. A window's rows are kept
// top first, a target's bottom first: the backdrop is drawn upside down, and the copy
// turns it the right way up. The colour is blue first, as a desktop window's pixels are
// (a sized format would be stored red first), and the depth is the window's own.
bool SceneRenderer::MakeBackdropTarget(int width, int height) {
  // Asked of the window's framebuffer, which is bound. A buffer it does not have has no
  // size to ask for (that question would be an error).
  const bool byWindow = windowFramebuffer_ == 0;
  const auto bits = [&](GLenum windowBuffer, GLenum attachment, GLenum size) {
    const GLenum which = byWindow ? windowBuffer : attachment;
    GLint type = GL_NONE;
    gl_.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, which, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    GLint value = 0;
    if (type != GL_NONE) gl_.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, which, size, &value);
    return value;
  };
  const GLint depthBits = bits(GL_DEPTH, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
  const GLint stencilBits = bits(GL_STENCIL, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  GLenum depthFormat = GL_DEPTH_COMPONENT24;
  if (stencilBits > 0)
    depthFormat = GL_DEPTH24_STENCIL8;
  else if (depthBits == 32)
    depthFormat = kGlDepthComponent32;
  else if (depthBits == 16)
    depthFormat = GL_DEPTH_COMPONENT16;
  const auto colourTarget = [&](Target& target) {
    gl_.GenFramebuffers(1, &target.framebuffer);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl_.GenTextures(1, &target.colour);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, target.colour);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, gl_.es ? GL_RGBA8 : GL_RGBA, width, height, 0, gl_.es ? GL_RGBA : kGlBgra,
                   GL_UNSIGNED_BYTE, nullptr);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
  };
  const GLenum depthAttachment = stencilBits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  Target& target = backdropTarget_;
  colourTarget(target);
  gl_.GenRenderbuffers(1, &target.depth);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, target.depth);
  gl_.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
  gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, target.depth);
  gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The composed picture has a colour of its own and the backdrop's depth, so that one
  // copy brings both into the window. Without it the HUD is laid over every frame.
  if (complete && hudTexture_ != 0) {
    colourTarget(composedTarget_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, target.depth);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) DropTarget(composedTarget_);
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
  return complete;
}

void SceneRenderer::DropTarget(Target& target) {
  if (target.framebuffer != 0) gl_.DeleteFramebuffers(1, &target.framebuffer);
  if (target.colour != 0) gl_.DeleteTextures(1, &target.colour);
  if (target.depth != 0) gl_.DeleteRenderbuffers(1, &target.depth);
  target = Target{};
}

void SceneRenderer::DropBackdropTarget() {
  if (gl_.DeleteFramebuffers == nullptr) return;
  DropTarget(composedTarget_);
  DropTarget(backdropTarget_);
  composedValid_ = false;
  backdropWidth_ = 0;
  backdropHeight_ = 0;
}

bool SceneRenderer::CopyBackdrop(const glm::mat4& pixels, bool composed) {
  if (backdropTarget_.framebuffer == 0) return false;
  const auto window = static_cast<GLuint>(windowFramebuffer_);
  CopyBox(composed ? composedTarget_.framebuffer : backdropTarget_.framebuffer, window,
          HudCache::Box{0, 0, backdropWidth_, backdropHeight_}, true, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, window);
  if (composed && hudUnderEnd_ > hudUnderFirst_) {
    // Drawn, not copied: llvmpipe's copy of a part of a target into the window came out
    // wrong, and these are a few thousand pixels.
    gl_.Viewport(0, 0, window_.Width(), window_.Height());
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.DepthMask(GL_FALSE);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, backdropTarget_.colour);
    gl_.BindVertexArray(uiVao_);
    DrawUiRun(pixels, hudRedrawBoxesEnd_, hudBackdropBoxesEnd_, kCopyProgram);
    gl_.BindVertexArray(0);
  }
  if (backdropCopied_) return true;
  // The first copy is asked about once: a GL that refuses it draws every frame whole.
  backdropCopied_ = true;
  if (gl_.GetError() == GL_NO_ERROR) return true;
  std::fputs("pinspiral: cannot copy the kept backdrop; drawing every frame whole\n", stderr);
  DropBackdropTarget();
  backdropUnsupported_ = true;
  backdrop_.Disable();
  return false;
}

void SceneRenderer::AddHudCover(std::size_t firstQuad, std::size_t endQuad) {
  const float toUnits = static_cast<float>(std::max(scene_->screenWidth, 1)) / static_cast<float>(hudWidth_);
  // What each place drawn again needs: the HUD quads that reach into it, in their order
  // (the rest would only cost the rasteriser their set-up).
  hudRedrawRanges_.clear();
  // They go in an order that draws the same picture in fewer runs of one program (see
  // UiRuns.h); a pixel is more than enough room between quads that may be reordered.
  for (const HudCache::Box& box : hudCache_.Redraws()) {
    hudRedrawQuads_.clear();
    for (std::size_t q = firstQuad; q < endQuad; ++q) {
      const std::span<const UiVertex> quad(batch_->Vertices().data() + q * 4, 4);
      if (HudCache::Touches(quad, box, 1.0f / toUnits))
        hudRedrawQuads_.insert(hudRedrawQuads_.end(), quad.begin(), quad.end());
    }
    hudRunOrder_.Make(hudRedrawQuads_, toUnits);
    const std::size_t first = batch_->QuadCount();
    for (const std::size_t q : hudRunOrder_.Order()) {
      UiVertex quad[4];
      std::copy_n(hudRedrawQuads_.begin() + static_cast<std::ptrdiff_t>(q * 4), 4, quad);
      batch_->AddQuad(quad);
    }
    hudRedrawRanges_.emplace_back(first, batch_->QuadCount());
  }
  hudCoverFirst_ = batch_->QuadCount();
  AddHudBoxes(hudCache_.Cover());
  hudCoverEnd_ = batch_->QuadCount();
}

// A quad over each box, reading the HUD's texture a texel to a pixel.
void SceneRenderer::AddHudBoxes(const std::vector<HudCache::Box>& boxes, bool upsideDown) {
  const float toUnits = static_cast<float>(std::max(scene_->screenWidth, 1)) / static_cast<float>(hudWidth_);
  const glm::vec2 toUv(1.0f / static_cast<float>(hudWidth_), 1.0f / static_cast<float>(hudHeight_));
  for (const HudCache::Box& box : boxes) {
    const glm::vec2 corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
    UiVertex quad[4];
    for (int c = 0; c < 4; ++c) {
      quad[c].position = glm::vec3(corners[c] * toUnits, 0.0f);
      quad[c].uv = corners[c] * toUv;
      if (upsideDown) quad[c].uv.y = 1.0f - quad[c].uv.y;
    }
    batch_->AddQuad(quad);
  }
}

// Which of the HUD's tiles something of the frame's own (what the backdrop does not
// hold) may reach into: the meshes by their bounding boxes, the trails and world labels
// [firstQuad, endQuad) by their corners, each with a pixel or two to spare.
void SceneRenderer::MarkDynamicTiles(const glm::mat4& viewProj, std::size_t firstQuad, std::size_t endQuad) {
  const int columns = hudCache_.Columns();
  const int rows = hudCache_.Rows();
  dynamicTiles_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  const float width = static_cast<float>(window_.Width());
  const float height = static_cast<float>(window_.Height());
  bool everywhere = false;
  glm::vec2 lo(0.0f);
  glm::vec2 hi(0.0f);
  bool any = false;
  const auto add = [&](const glm::vec4& clip) {
    if (!(clip.w > 1e-5f)) {
      everywhere = true;
      return;
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    lo = any ? glm::min(lo, ndc) : ndc;
    hi = any ? glm::max(hi, ndc) : ndc;
    any = true;
  };
  const auto mark = [&]() {
    if (!any || everywhere) return;
    any = false;
    const float tile = static_cast<float>(HudCache::kTile);
    const auto cell = [&](float ndc, float size, float shift, int limit) {
      return static_cast<int>(
          std::clamp(std::floor(((ndc * 0.5f + 0.5f) * size + shift) / tile), 0.0f, static_cast<float>(limit)));
    };
    const int c0 = cell(lo.x, width, -2.0f, columns);
    const int c1 = std::min(cell(hi.x, width, 2.0f, columns) + 1, columns);
    const int r0 = cell(lo.y, height, -2.0f, rows);
    const int r1 = std::min(cell(hi.y, height, 2.0f, rows) + 1, rows);
    for (int r = r0; r < r1; ++r)
      std::fill_n(dynamicTiles_.begin() + static_cast<std::ptrdiff_t>(r) * columns + c0, std::max(c1 - c0, 0), 1);
  };
  for (std::size_t i = backdropDraws_; i < draws_.size() && !everywhere; ++i) {
    const GpuMesh* gpu = meshes_->Get(*draws_[i].mesh);
    if (gpu == nullptr) continue;
    const glm::mat4 toClip = viewProj * sortedInstances_[i].model;
    for (int corner = 0; corner < 8; ++corner)
      add(toClip * glm::vec4(corner & 1 ? gpu->boundsMax.x : gpu->boundsMin.x,
                             corner & 2 ? gpu->boundsMax.y : gpu->boundsMin.y,
                             corner & 4 ? gpu->boundsMax.z : gpu->boundsMin.z, 1.0f));
    mark();
  }
  const std::vector<UiVertex>& vertices = batch_->Vertices();
  for (std::size_t q = firstQuad; q < endQuad && !everywhere; ++q) {
    for (std::size_t c = 0; c < 4; ++c) add(viewProj * glm::vec4(vertices[q * 4 + c].position, 1.0f));
    mark();
  }
  if (everywhere) std::fill(dynamicTiles_.begin(), dynamicTiles_.end(), 1);
}

// Both pictures in targets are kept upside down (MakeBackdropTarget): a box of the window
// (y up) is the same box turned over there, and a copy into the window turns it back.
void SceneRenderer::CopyBox(GLuint from, GLuint to, const HudCache::Box& box, bool intoWindow, GLbitfield mask) {
  const int y0 = backdropHeight_ - box.y1;
  const int y1 = backdropHeight_ - box.y0;
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  gl_.BlitFramebuffer(box.x0, y0, box.x1, y1, box.x0, intoWindow ? y1 : y0, box.x1, intoWindow ? y0 : y1, mask,
                      GL_NEAREST);
}

// The composed picture is the backdrop with the HUD laid over it: where nothing of the
// frame's own reaches under the HUD, the window takes that, and the HUD need not be laid
// over it again. Brought up to date where the HUD was drawn again, or wholly.
void SceneRenderer::Compose(const glm::mat4& pixels, bool whole) {
  const GLuint backdrop = backdropTarget_.framebuffer;
  const GLuint composed = composedTarget_.framebuffer;
  if (whole) {
    CopyBox(backdrop, composed, HudCache::Box{0, 0, backdropWidth_, backdropHeight_}, false, GL_COLOR_BUFFER_BIT);
  } else {
    for (const HudCache::Box& box : hudCache_.Redraws()) CopyBox(backdrop, composed, box, false, GL_COLOR_BUFFER_BIT);
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, composed);
  gl_.Viewport(0, 0, window_.Width(), window_.Height());
  gl_.Disable(GL_DEPTH_TEST);
  gl_.DepthMask(GL_FALSE);
  gl_.Disable(GL_CULL_FACE);
  gl_.Enable(GL_BLEND);
  if (whole) {
    LayHud(kFlipY * pixels, hudCoverFirst_, hudCoverEnd_);
  } else {
    LayHud(kFlipY * pixels, hudUnderEnd_, hudRedrawBoxesEnd_);
  }
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(windowFramebuffer_));
  composedValid_ = true;
}

void SceneRenderer::RedrawHud(const glm::mat4& matrix) {
  if (hudRedrawRanges_.empty()) return;
  GLint previous = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, hudFramebuffer_);
  gl_.Enable(GL_BLEND);
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.Enable(GL_SCISSOR_TEST);
  gl_.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  for (std::size_t i = 0; i < hudRedrawRanges_.size(); ++i) {
    const HudCache::Box& box = hudCache_.Redraws()[i];
    gl_.Scissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    DrawUi(matrix, hudRedrawRanges_[i].first, hudRedrawRanges_[i].second);
  }
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void SceneRenderer::LayHud(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad) {
  if (endQuad <= firstQuad) return;
  // Blending into the clear texture left every colour weighed by its cover already.
  gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, hudTexture_);
  gl_.BindVertexArray(uiVao_);
  DrawUiRun(matrix, firstQuad, endQuad, kCopyProgram);
  gl_.BindVertexArray(0);
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void SceneRenderer::UploadUi() {
  gl_.BindVertexArray(uiVao_);
  const auto& vertices = batch_->Vertices();
  Stream(GL_ARRAY_BUFFER, uiBuffer_, vertices.size() * sizeof(UiVertex), vertices.data(), uiCapacity_);
  const std::size_t quads = batch_->QuadCount();
  if (quads > uiQuadIndices_) {
    // Every quad uses the same six indices, so the index buffer is made once and only
    // grows when a frame has more quads than any before it.
    const std::size_t covered = std::max<std::size_t>({quads, uiQuadIndices_ * 2, 1024});
    uiIndexScratch_.resize(covered * 6);
    for (std::size_t q = 0; q < covered; ++q) {
      const auto v = static_cast<std::uint32_t>(q * 4);
      const std::uint32_t pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::copy(pattern, pattern + 6, uiIndexScratch_.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndexScratch_.size() * sizeof(std::uint32_t)),
                   uiIndexScratch_.data(), GL_STATIC_DRAW);
    uiQuadIndices_ = covered;
  }
  gl_.BindVertexArray(0);
}

glm::vec3 SceneRenderer::SkyTint(const Camera* camera) const {
  if (sky_ != nullptr && sky_->material.HasColor(kTintProperty)) return glm::vec3(sky_->material.GetColor(kTintProperty));
  return camera != nullptr ? glm::vec3(camera->backgroundColor) : glm::vec3(0.3f, 0.45f, 0.7f);
}

void SceneRenderer::AddSky(const Camera* camera) {
  const glm::vec3 tint = SkyTint(camera);
  const glm::vec3 top = Saturate(glm::mix(tint, glm::vec3(1.0f), 0.32f));
  const glm::vec3 bottom = Saturate(tint * glm::vec3(0.64f, 0.68f, 0.8f));
  const float w = static_cast<float>(std::max(scene_->screenWidth, 1));
  const float h = static_cast<float>(std::max(scene_->screenHeight, 1));
  // A grid fine enough that the eased gradient and the soft darkening towards the
  // corners look smooth.
  constexpr int kColumns = 4;
  constexpr int kRows = 8;
  const auto colourAt = [&](float u, float v) {
    const float t = v * v * (3.0f - 2.0f * v);
    const glm::vec2 d(u - 0.5f, v - 0.6f);
    return glm::vec4(glm::mix(bottom, top, t) * (1.0f - 0.22f * glm::dot(d, d)), 1.0f);
  };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const float u0 = static_cast<float>(c) / kColumns;
      const float u1 = static_cast<float>(c + 1) / kColumns;
      const float v0 = static_cast<float>(r) / kRows;
      const float v1 = static_cast<float>(r + 1) / kRows;
      const glm::vec3 corners[4] = {{u0 * w, v0 * h, 0.0f}, {u1 * w, v0 * h, 0.0f}, {u1 * w, v1 * h, 0.0f},
                                    {u0 * w, v1 * h, 0.0f}};
      const glm::vec4 colours[4] = {colourAt(u0, v0), colourAt(u1, v0), colourAt(u1, v1), colourAt(u0, v1)};
      batch_->AddColoured(corners, colours);
    }
}

void SceneRenderer::CollectMeshes(const glm::mat4& viewProj, const Camera& camera) {
  draws_.clear();
  instances_.clear();
  // The poses are followed even while the backdrop is left out, so that it is ready again
  // as soon as it is let in.
  const bool planned = !backdropUnsupported_;
  if (planned) {
    BackdropPlan::View view;
    view.viewProj = viewProj;
    view.sky = SkyTint(&camera);
    view.leftOut = leftOut_ & (kSky | kOpaque);
    view.width = window_.Width();
    view.height = window_.Height();
    view.canvasWidth = scene_->screenWidth;
    view.canvasHeight = scene_->screenHeight;
    backdrop_.BeginFrame(view);
  }
  for (std::size_t i = 0; i < meshItems_.size(); ++i) {
    const MeshItem& item = meshItems_[i];
    if (!item.object->activeInHierarchy() || !item.renderer->visible) continue;
    const Mesh* mesh = item.filter->sharedMesh;
    if (mesh == nullptr || mesh->indices.empty()) continue;
    const Material* material = item.renderer->GetMaterial();
    const glm::vec4 colour = material != nullptr ? material->GetColor(kColorProperty) : glm::vec4(1.0f);
    const glm::mat4 model = item.object->transform().LocalToWorldMatrix();
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const bool transparent = colour.w < 0.999f;
    const bool settled = planned && !transparent && backdrop_.Note(i, {mesh, mesh->version, model, colour});
    draws_.push_back(MeshDraw{mesh, transparent, static_cast<std::uint32_t>(instances_.size()), scale, settled});
    instances_.push_back(Instance{model, colour});
  }
  backdropMode_ = planned ? backdrop_.Decide() : BackdropPlan::Mode::kDirect;
  const bool split = backdropMode_ != BackdropPlan::Mode::kDirect;
  // Opaque first, then see-through; within each, every user of one mesh together. With a
  // backdrop the opaque meshes it holds come first.
  std::sort(draws_.begin(), draws_.end(), [split](const MeshDraw& a, const MeshDraw& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (split && a.settled != b.settled) return a.settled;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.index < b.index;
  });
  sortedInstances_.resize(instances_.size());
  opaqueDraws_ = 0;
  backdropDraws_ = 0;
  for (std::size_t i = 0; i < draws_.size(); ++i) {
    sortedInstances_[i] = instances_[draws_[i].index];
    if (!draws_[i].transparent) opaqueDraws_ = i + 1;
    if (split && draws_[i].settled) backdropDraws_ = i + 1;
  }
  gl_.BindVertexArray(0);
  Stream(GL_ARRAY_BUFFER, instanceBuffer_, sortedInstances_.size() * sizeof(Instance), sortedInstances_.data(),
         instanceCapacity_);
  stats_.meshInstances = static_cast<int>(draws_.size());
}

void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, const Camera& camera, std::size_t first, std::size_t last,
                               bool transparent) {
  if (first >= last) return;
  const Transform& eye = camera.transform();
  const glm::vec3 forward = eye.Forward();
  // The camera's view is left-handed on screen, a mirror of the usual one: it turns
  // which winding faces the viewer.
  viewMirrored_ = glm::determinant(glm::mat3(camera.ViewMatrix())) < 0.0f;
  pixelsPerWorld_ = camera.orthographic ? static_cast<float>(std::max(scene_->screenHeight, 1)) /
                                              (2.0f * std::max(camera.orthographicSize, 1e-3f))
                                        : 0.0f;
  // The light comes from above, to the left and from the viewer's side, wherever the
  // view has been turned, so the road always shows its lit face.
  const glm::vec3 light = glm::normalize(-0.4f * eye.Right() + 0.75f * eye.Up() - 0.7f * forward);
  const glm::vec3 tint = SkyTint(&camera);
  const glm::vec3 skyAmbient = glm::mix(tint, glm::vec3(1.0f), 0.55f) * 0.55f;
  const glm::vec3 groundAmbient = tint * 0.25f + glm::vec3(0.1f);
  const glm::vec3 lightColour(0.8f, 0.78f, 0.74f);

  gl_.UseProgram(meshProgram_.Id());
  gl_.UniformMatrix4fv(meshUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl_.Uniform3fv(meshUniforms_.lightDir, 1, glm::value_ptr(light));
  gl_.Uniform3fv(meshUniforms_.viewDir, 1, glm::value_ptr(forward));
  gl_.Uniform3fv(meshUniforms_.lightColor, 1, glm::value_ptr(lightColour));
  gl_.Uniform3fv(meshUniforms_.skyAmbient, 1, glm::value_ptr(skyAmbient));
  gl_.Uniform3fv(meshUniforms_.groundAmbient, 1, glm::value_ptr(groundAmbient));

  // A see-through mesh whose faces cannot be told apart by winding shows only its
  // nearest surface: depth first, then colour where the depth matches. Otherwise a tube's
  // near and far walls would blend in whatever order their triangles come, in saw-tooth
  // patches. A mesh with a clear winding just skips its far side (DrawRuns).
  if (transparent) {
    bool needsDepthFirst = false;
    for (std::size_t i = first; i < last && !needsDepthFirst; ++i) {
      const GpuMesh* gpu = meshes_->Get(*draws_[i].mesh);
      needsDepthFirst = gpu != nullptr && gpu->facingWinding == 0;
    }
    if (needsDepthFirst) {
      gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      gl_.DepthMask(GL_TRUE);
      DrawRuns(first, last);
      gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      gl_.DepthMask(GL_FALSE);
    }
  }
  DrawRuns(first, last);
}

void SceneRenderer::DrawRuns(std::size_t first, std::size_t last) {
  for (std::size_t run = first; run < last;) {
    std::size_t end = run + 1;
    float scale = draws_[run].scale;
    while (end < last && draws_[end].mesh == draws_[run].mesh) scale = std::max(scale, draws_[end++].scale);
    const GpuMesh* gpu = meshes_->Get(*draws_[run].mesh);
    if (gpu != nullptr) {
      if (gpu->facingWinding != 0) {
        const bool outsideAnticlockwise = gpu->facingWinding > 0;
        gl_.Enable(GL_CULL_FACE);
        gl_.CullFace(GL_BACK);
        gl_.FrontFace(outsideAnticlockwise != (viewMirrored_ != drawingUpsideDown_) ? GL_CCW : GL_CW);
      } else {
        gl_.Disable(GL_CULL_FACE);
      }
      // Every user of the mesh small on screen: the coarse copy looks the same there.
      const float pixels = 2.0f * gpu->radius * scale * pixelsPerWorld_;
      const bool coarse = gpu->lowIndexCount > 0 && pixels > 0.0f && pixels < kCoarseBelowPixels;
      gl_.BindVertexArray(coarse ? gpu->lowVao : gpu->vao);
      gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      const std::size_t base = run * sizeof(Instance);
      for (GLuint c = 0; c < 4; ++c)
        gl_.VertexAttribPointer(kAttribModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                Offset(base + c * sizeof(glm::vec4)));
      gl_.VertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + offsetof(Instance, colour)));
      gl_.DrawElementsInstanced(GL_TRIANGLES, coarse ? gpu->lowIndexCount : gpu->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - run));
      ++stats_.drawCalls;
    }
    run = end;
  }
  gl_.Disable(GL_CULL_FACE);
  gl_.BindVertexArray(0);
}

void SceneRenderer::AddTrails(const Camera& camera) {
  const glm::vec3 forward = camera.transform().Forward();
  for (const Trail* trail : trails_) {
    if (!trail->IsActive()) continue;
    const std::size_t n = trail->PointCount();
    if (n < 2) continue;
    glm::vec3 side(0.0f, 1.0f, 0.0f);
    glm::vec3 lastLeft(0.0f);
    glm::vec3 lastRight(0.0f);
    glm::vec4 lastColour(0.0f);
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec3 p = trail->GetPoint(i);
      const glm::vec3 along = trail->GetPoint(i == 0 ? 0 : i - 1) - trail->GetPoint(std::min(i + 1, n - 1));
      // Across the ribbon as the camera sees it; a ribbon that stood still keeps its last side.
      const glm::vec3 across = glm::cross(along, forward);
      if (glm::dot(across, across) > 1e-10f) side = glm::normalize(across);
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      const float half = trail->width * 0.5f * (1.0f - 0.6f * t);
      const glm::vec4 colour = glm::mix(trail->startColor, trail->endColor, t);
      const glm::vec3 left = p + side * half;
      const glm::vec3 right = p - side * half;
      if (i > 0) {
        const glm::vec3 corners[4] = {lastLeft, lastRight, right, left};
        const glm::vec4 colours[4] = {lastColour, lastColour, colour, colour};
        batch_->AddColoured(corners, colours);
      }
      lastLeft = left;
      lastRight = right;
      lastColour = colour;
    }
    stats_.trailPoints += static_cast<int>(n);
  }
}

void SceneRenderer::CollectWidgets() {
  screenVisible_.clear();
  worldVisible_.clear();
  for (const GraphicItem& item : graphicItems_) {
    const Graphic& graphic = *item.graphic;
    if (!graphic.enabled || !graphic.gameObject().activeInHierarchy()) continue;
    const Canvas* canvas = FindCanvas(graphic.gameObject());
    if (canvas == nullptr) continue;
    (canvas->renderMode == Canvas::RenderMode::WorldSpace ? worldVisible_ : screenVisible_)
        .push_back(Visible{&item, canvas});
  }
  // Canvases draw in their sorting order; inside one, objects draw in scene order, so
  // what the hit test finds on top is what the player sees on top. Insertion sort: it
  // keeps scene order among equals and the list is almost always sorted already.
  for (std::size_t i = 1; i < screenVisible_.size(); ++i) {
    const Visible v = screenVisible_[i];
    std::size_t j = i;
    while (j > 0 && screenVisible_[j - 1].canvas->sortingOrder > v.canvas->sortingOrder) {
      screenVisible_[j] = screenVisible_[j - 1];
      --j;
    }
    screenVisible_[j] = v;
  }
}

void SceneRenderer::AddGraphic(const GraphicItem& item, const glm::mat4& toOutput, float pixelsPerUnit,
                               float outlineAlpha, const Rect& rect) {
  const glm::vec4 colour = item.graphic->color;
  if (item.image != nullptr) {
    const std::string* sprite = &item.image->sprite;
    if (item.animator != nullptr)
      if (const std::string* shown = sprites_.SpriteForState(item.animator->CurrentState())) sprite = shown;
    const SpriteLook& look = sprites_.Find(*sprite);
    glm::vec4 c = colour * look.tint;
    // A button face's name says its colour; the Image still says how opaque it is.
    if (look.kind == SpriteKind::Button) c = glm::vec4(glm::vec3(look.tint), colour.w * look.tint.w);
    if (item.button != nullptr && !item.button->IsInteractable()) c = Greyed(c);
    batch_->AddImage(rect, look, c, item.image->fillAmount, item.image->preserveAspect, toOutput, pixelsPerUnit);
  } else if (item.text != nullptr) {
    batch_->AddText(*item.text, rect, colour, outlineAlpha, pixelsPerUnit, toOutput);
  }
}

void SceneRenderer::BuildWorldWidgets(const Camera& camera) {
  // Screen pixels per world unit at the labels: fixed for the orthographic camera.
  const float screenHeight = static_cast<float>(std::max(scene_->screenHeight, 1));
  float pixelsPerWorld = screenHeight / (2.0f * std::max(camera.orthographicSize, 1e-3f));
  for (const Visible& v : worldVisible_) {
    const GameObject& object = v.item->graphic->gameObject();
    const glm::mat4 world = object.transform().LocalToWorldMatrix();
    if (!camera.orthographic) {
      const float distance = std::max(glm::dot(glm::vec3(world[3]) - camera.transform().GetPosition(),
                                               camera.transform().Forward()), camera.nearClip);
      pixelsPerWorld = screenHeight / (2.0f * distance * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
    }
    const float pixelsPerUnit = pixelsPerWorld * glm::length(glm::vec3(world[0]));
    AddGraphic(*v.item, world, pixelsPerUnit, 0.85f, v.item->rect->GetRect());
  }
}

void SceneRenderer::BuildScreenWidgets() {
  const glm::vec2 screen(static_cast<float>(std::max(scene_->screenWidth, 1)),
                         static_cast<float>(std::max(scene_->screenHeight, 1)));
  for (const Visible& v : screenVisible_) {
    const Canvas& canvas = *v.canvas;
    const float scale = canvas.scaleFactor > 0.0f ? canvas.scaleFactor : 1.0f;
    // The canvas's origin sits at the screen's centre and one canvas unit is scaleFactor
    // pixels: the mapping the hit test uses.
    glm::mat4 toPixels = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(screen * 0.5f, 0.0f)),
                                    glm::vec3(scale, scale, 1.0f));
    const GameObject& object = v.item->graphic->gameObject();
    Rect rect;
    if (&object == &canvas.gameObject()) {
      rect = Rect{-screen * 0.5f / scale, screen * 0.5f / scale};
    } else {
      toPixels = toPixels * glm::inverse(canvas.transform().LocalToWorldMatrix()) * object.transform().LocalToWorldMatrix();
      rect = v.item->rect->GetRect();
    }
    // Flat on the screen, whatever depth the objects were given.
    for (int c = 0; c < 4; ++c) toPixels[c][2] = 0.0f;
    const float pixelsPerUnit = glm::length(glm::vec2(toPixels[0]));
    AddGraphic(*v.item, toPixels, pixelsPerUnit, 0.45f, rect);
  }
}

void SceneRenderer::DrawUi(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad, bool plain) {
  if (endQuad <= firstQuad) return;
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, atlasTexture_);
  gl_.BindVertexArray(uiVao_);
  if (plain) {
    DrawUiRun(matrix, firstQuad, endQuad, kUiPlain);
  } else {
    // A quad's four corners carry the same kind; runs keep the batch's drawing order. An
    // opaque plain quad (a panel's middle) needs no blending (which is on here): the
    // rasteriser then writes its pixels without reading what lies under them.
    const std::vector<UiVertex>& vertices = batch_->Vertices();
    const auto programOf = [&](std::size_t quad) {
      return static_cast<int>(UiProgramOf(std::span<const UiVertex>(vertices.data() + quad * 4, 4)));
    };
    std::size_t run = firstQuad;
    while (run < endQuad) {
      const int program = programOf(run);
      std::size_t end = run + 1;
      while (end < endQuad && programOf(end) == program) ++end;
      if (program == kUiOpaquePlain) gl_.Disable(GL_BLEND);
      DrawUiRun(matrix, run, end, program);
      if (program == kUiOpaquePlain) gl_.Enable(GL_BLEND);
      run = end;
    }
  }
  gl_.BindVertexArray(0);
}

void SceneRenderer::DrawUiRun(const glm::mat4& matrix, std::size_t firstQuad, std::size_t endQuad, int program) {
  const bool plain = program < 0 || program >= kUiPrograms;
  const std::size_t k = plain ? 0 : static_cast<std::size_t>(program);
  gl_.UseProgram(plain ? plainProgram_.Id() : uiPrograms_[k].Id());
  gl_.UniformMatrix4fv(plain ? plainMatrix_ : uiMatrices_[k], 1, GL_FALSE, glm::value_ptr(matrix));
  gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>((endQuad - firstQuad) * 6), GL_UNSIGNED_INT,
                   Offset(firstQuad * 6 * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
}

}  // namespace engine
