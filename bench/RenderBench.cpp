// What the window costs: the time from start to the first frame, the CPU time of a frame
// of map 0 grown to every loop, pin and ball, and the peak memory, each against a bare
// loop that only clears and swaps the same window. Run it under a display, for example
//   xvfb-run -s "-screen 0 540x960x24" build/bench/RenderBench
// The measured runs are child processes (peak memory is per process) and use Mesa's
// software renderer (LIBGL_ALWAYS_SOFTWARE=1), so machines compare alike.
//
//   RenderBench                          the runs, then the ratios
//   RenderBench --parts                  what each part of the frame costs (below)
//   RenderBench --child bare|triangle|game|parts   one run, its figures
//   RenderBench --shot FILE [--frames N] [--grow] [--label] [--map M] [--size WxH]
//                                        a screenshot of the game after N frames (default 1)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/WindowRun.h"
#include "bench/CountingAllocator.h"
#include "bench/FullRoad.h"
#include "bench/TempDir.h"
#include "core/GameManager.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shaders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Text.h"
#include "game/SceneLoader.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"

namespace {

const auto kStart = std::chrono::steady_clock::now();
constexpr int kWarmFrames = 120;
constexpr int kMeasuredFrames = 600;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double SecondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

struct Figures {
  double firstFrameMs = 0.0;
  double cpuMsPerFrame = 0.0;
  double wallMsPerFrame = 0.0;
  double peakMb = 0.0;
  double allocationsPerFrame = 0.0;
  // The same frames with nothing drawn (the game's own work and the swap).
  double undrawnCpuMsPerFrame = 0.0;
};

void Print(const Figures& f) {
  std::printf("%.3f %.4f %.4f %.2f %.3f %.4f\n", f.firstFrameMs, f.cpuMsPerFrame, f.wallMsPerFrame, f.peakMb,
              f.allocationsPerFrame, f.undrawnCpuMsPerFrame);
}

template <class Frame>
void Measure(Figures& f, Frame frame) {
  for (int i = 0; i < kWarmFrames; ++i) frame();
  const std::uint64_t allocations = counting_allocator::Allocations();
  const double cpu = ProcessCpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  for (int i = 0; i < kMeasuredFrames; ++i) frame();
  f.cpuMsPerFrame = (ProcessCpuSeconds() - cpu) * 1000.0 / kMeasuredFrames;
  f.wallMsPerFrame = SecondsSince(wall) * 1000.0 / kMeasuredFrames;
  f.allocationsPerFrame =
      static_cast<double>(counting_allocator::Allocations() - allocations) / static_cast<double>(kMeasuredFrames);
}

WindowOptions BenchOptions(const std::string& dataDir) {
  WindowOptions options;
  options.dataDir = dataDir;
  options.vsync = false;
  options.fixedStep = true;
  return options;
}

// The window the floors draw in: the game's size and samples, no vsync.
bool OpenFloorWindow(engine::RenderWindow& window) {
  engine::RenderWindowOptions options;
  options.vsync = false;
  options.multisample = BenchOptions("").multisample;
  std::string error;
  if (window.Open(options, &error)) return true;
  std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
  return false;
}

// Times the first frame from the process start, then the steady frames, and prints them.
template <class Frame>
int MeasureFloor(Frame frame) {
  Figures f;
  frame();
  f.firstFrameMs = SecondsSince(kStart) * 1000.0;
  Measure(f, frame);
  f.peakMb = PeakMegabytes();
  Print(f);
  return 0;
}

int RunBare() {
  engine::RenderWindow window;
  if (!OpenFloorWindow(window)) return 2;
  const engine::GlApi& gl = window.Gl();
  return MeasureFloor([&] {
    window.PumpEvents(nullptr);
    gl.ClearColor(0.4f, 0.6f, 0.9f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
  });
}

// The floor for any picture: the bare loop plus one full-screen triangle through the
// simplest shader. On Mesa's software renderer the first shaded draw starts its shader
// compiler, which alone costs tens of megabytes and most of a frame's fill time.
int RunTriangle() {
  engine::RenderWindow window;
  if (!OpenFloorWindow(window)) return 2;
  std::string error;
  engine::GlProgram program;
  if (!program.Build(window.Gl(), engine::shaders::kPlainVertex, engine::shaders::kPlainFragment,
                     {{0, "aPosition"}, {2, "aColor"}}, &error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 2;
  }
  const engine::GlApi& gl = window.Gl();
  GLuint vao = 0;
  GLuint buffer = 0;
  gl.GenVertexArrays(1, &vao);
  gl.BindVertexArray(vao);
  gl.GenBuffers(1, &buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  const float corners[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
  gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gl.UseProgram(program.Id());
  gl.UniformMatrix4fv(program.Uniform("uMatrix"), 1, GL_FALSE, identity);
  return MeasureFloor([&] {
    window.PumpEvents(nullptr);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    window.Swap();
  });
}

bool Grow(GameWindow& game) {
  game.SetDrawing(false);
  engine::Scene& scene = game.Scene();
  const bool full = full_road::Grow(*game.World().roads[0], [&] { scene.Tick(1.0 / 60.0); });
  for (int i = 0; i < 60 * 30; ++i) scene.Tick(1.0 / 60.0);
  game.SetDrawing(true);
  return full;
}

// Each game of the run plays into a folder of its own, removed when the program ends.
std::string FreshDataDir(const char* name) {
  static std::deque<bench_files::TempDir> dirs;
  return dirs.emplace_back(name).Str();
}

int RunGame() {
  counting_allocator::CountThisThread();
  std::string error;
  const std::optional<SceneConfig> config = LoadDefaultScene(&error);
  if (!config) return 1;
  GameWindow game;
  if (!game.Open(*config, BenchOptions(FreshDataDir("pinspiral-render-bench")), &error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 2;
  }
  Figures f;
  game.Frame();
  f.firstFrameMs = SecondsSince(kStart) * 1000.0;
  if (!Grow(game)) std::fprintf(stderr, "RenderBench: map 0 did not fill up\n");
  Measure(f, [&] { game.Frame(); });
  f.peakMb = PeakMegabytes();
  Figures undrawn;
  game.SetDrawing(false);
  Measure(undrawn, [&] { game.Frame(); });
  f.undrawnCpuMsPerFrame = undrawn.cpuMsPerFrame;
  game.Quit();
  Print(f);
  return 0;
}

// The parts of a frame, each left out in turn; the last leaves out everything.
struct Part {
  const char* name;
  unsigned leftOut;
};
constexpr unsigned kEverything = engine::SceneRenderer::kSky | engine::SceneRenderer::kOpaque |
                                 engine::SceneRenderer::kTrails | engine::SceneRenderer::kSeeThrough |
                                 engine::SceneRenderer::kWorldLabels | engine::SceneRenderer::kHud;
constexpr Part kParts[] = {
    {"sky", engine::SceneRenderer::kSky},
    {"opaque meshes", engine::SceneRenderer::kOpaque},
    {"trails", engine::SceneRenderer::kTrails},
    {"see-through meshes", engine::SceneRenderer::kSeeThrough},
    {"world labels", engine::SceneRenderer::kWorldLabels},
    {"HUD", engine::SceneRenderer::kHud},
    {"kept backdrop", engine::SceneRenderer::kBackdrop},
    {"HUD's texture", engine::SceneRenderer::kHudTexture},
    {"everything", kEverything},
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The frame's CPU time whole and with each part left out, in short blocks that take
// turns, so that a shared machine's changing load falls on every case alike; each case's
// figure is the median of its blocks. Prints one line per case: the parts left out (0 for
// the whole frame) and the milliseconds.
int RunParts() {
  std::string error;
  const std::optional<SceneConfig> config = LoadDefaultScene(&error);
  if (!config) return 1;
  GameWindow game;
  if (!game.Open(*config, BenchOptions(FreshDataDir("pinspiral-render-parts")), &error) || game.Renderer() == nullptr) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 2;
  }
  game.Frame();
  if (!Grow(game)) std::fprintf(stderr, "RenderBench: map 0 did not fill up\n");
  for (int i = 0; i < kWarmFrames; ++i) game.Frame();
  std::vector<unsigned> cases = {0};
  for (const Part& part : kParts) cases.push_back(part.leftOut);
  constexpr int kRounds = 40;
  constexpr int kBlockFrames = 8;
  std::vector<std::vector<double>> blocks(cases.size());
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t k = 0; k < cases.size(); ++k) {
      game.Renderer()->LeaveOut(cases[k]);
      // Frames to settle: the first draws after a change may rebuild the driver's state
      // and the kept backdrop.
      for (int f = 0; f < 3; ++f) game.Frame();
      const double cpu = ProcessCpuSeconds();
      for (int f = 0; f < kBlockFrames; ++f) game.Frame();
      blocks[k].push_back((ProcessCpuSeconds() - cpu) * 1000.0 / kBlockFrames);
    }
  game.Renderer()->LeaveOut(0);
  game.Quit();
  for (std::size_t k = 0; k < cases.size(); ++k) std::printf("%u %.4f\n", cases[k], Median(blocks[k]));
  return 0;
}

int ReportParts(const char* self) {
  const std::string command = std::string("LIBGL_ALWAYS_SOFTWARE=1 '") + self + "' --child parts";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 1;
  std::vector<std::pair<unsigned, double>> figures;
  unsigned leftOut = 0;
  double ms = 0.0;
  while (std::fscanf(pipe, "%u %lf", &leftOut, &ms) == 2) figures.emplace_back(leftOut, ms);
  if (pclose(pipe) != 0 || figures.size() != std::size(kParts) + 1) {
    std::fputs("RenderBench: the measured run failed (is there a display? try xvfb-run)\n", stderr);
    return 1;
  }
  const double whole = figures[0].second;
  std::printf("map 0 grown, CPU per frame (median of blocks): whole frame %.3f ms\n", whole);
  for (std::size_t k = 0; k < std::size(kParts); ++k)
    std::printf("  without %-20s %7.3f ms   the part costs %6.3f ms\n", kParts[k].name, figures[k + 1].second,
                whole - figures[k + 1].second);
  return 0;
}

int RunShot(const std::vector<std::string>& args) {
  std::string path;
  std::int64_t frames = 1;
  bool grow = false;
  bool waitForLabel = false;
  int map = 0;
  WindowOptions options = BenchOptions(FreshDataDir("pinspiral-render-shot"));
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--shot" && more) path = args[++i];
    else if (a == "--frames" && more) frames = std::atoll(args[++i].c_str());
    else if (a == "--map" && more) map = std::atoi(args[++i].c_str());
    else if (a == "--grow") grow = true;
    else if (a == "--label") waitForLabel = true;
    else if (a == "--size" && more) std::sscanf(args[++i].c_str(), "%dx%d", &options.width, &options.height);
  }
  std::string error;
  const std::optional<SceneConfig> config = LoadDefaultScene(&error);
  GameWindow game;
  if (!config || !game.Open(*config, options, &error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 2;
  }
  std::fprintf(stderr, "RenderBench: %s\n", game.Describe().c_str());
  game.Frame();
  if (grow && !Grow(game)) std::fprintf(stderr, "RenderBench: map 0 did not fill up\n");
  // Unlocking a map takes one press of the next-map button and going there another.
  for (int m = 0; m < map; ++m) {
    game.World().gameManager->ChangeMap(+1);
    game.World().gameManager->ChangeMap(+1);
  }
  std::vector<std::uint8_t> pixels;
  // With --label the picture waits for a money label to show over a pin, then lets it rise.
  const auto labelShown = [&] {
    for (const engine::Text* label : game.World().pool->PoolMoneyTxt)
      if (label->gameObject().activeInHierarchy()) return true;
    return false;
  };
  if (waitForLabel)
    for (int f = 0; f < 60 * 120 && !labelShown(); ++f) game.Frame();
  for (std::int64_t f = 1; f < frames; ++f) game.Frame(f + 1 == frames ? &pixels : nullptr);
  if (pixels.empty()) game.Capture(pixels);
  if (!engine::WritePng(path, game.Width(), game.Height(), pixels, &error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 1;
  }
  game.Quit();
  return 0;
}

bool RunChild(const char* self, const char* mode, Figures& f) {
  const std::string command = std::string("LIBGL_ALWAYS_SOFTWARE=1 '") + self + "' --child " + mode;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  if (!read || status != 0) return false;
  std::istringstream in(line);
  in >> f.firstFrameMs >> f.cpuMsPerFrame >> f.wallMsPerFrame >> f.peakMb >> f.allocationsPerFrame >>
      f.undrawnCpuMsPerFrame;
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--child") {
    if (args[1] == "bare") return RunBare();
    if (args[1] == "triangle") return RunTriangle();
    if (args[1] == "parts") return RunParts();
    return RunGame();
  }
  if (!args.empty() && args[0] == "--shot") return RunShot(args);
  const bool parts = args.size() == 1 && args[0] == "--parts";
  if (!args.empty() && !parts) {
    std::fputs("usage: RenderBench [--parts | --child bare|triangle|game|parts | --shot FILE [--frames N] [--grow] [--label] [--map M] [--size WxH]]\n",
               stderr);
    return 2;
  }
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  if (parts) return ReportParts(self);
  Figures bare;
  Figures triangle;
  Figures game;
  if (!RunChild(self, "bare", bare) || !RunChild(self, "triangle", triangle) || !RunChild(self, "game", game)) {
    std::fputs("RenderBench: a measured run failed (is there a display? try xvfb-run)\n", stderr);
    return 1;
  }
  const auto row = [](const char* name, const Figures& f) {
    std::printf("%-5s first frame %8.1f ms   frame %7.3f ms CPU %7.3f ms wall   peak %6.1f MB   %.2f allocations/frame\n",
                name, f.firstFrameMs, f.cpuMsPerFrame, f.wallMsPerFrame, f.peakMb, f.allocationsPerFrame);
  };
  row("bare", bare);
  row("tri", triangle);
  row("game", game);
  std::printf("game  without drawing: frame %.3f ms CPU (the simulation and the swap)\n", game.undrawnCpuMsPerFrame);
  std::printf("ratio first frame %.2fx (goal 2x)   frame CPU %.2fx (goal 2x)   frame wall %.2fx   peak memory %+.1f MB (goal 30 MB)\n",
              game.firstFrameMs / bare.firstFrameMs, game.cpuMsPerFrame / bare.cpuMsPerFrame,
              game.wallMsPerFrame / bare.wallMsPerFrame, game.peakMb - bare.peakMb);
  std::printf("against one shaded triangle: first frame %.2fx   frame CPU %.2fx   frame wall %.2fx   peak memory %+.1f MB\n",
              game.firstFrameMs / triangle.firstFrameMs, game.cpuMsPerFrame / triangle.cpuMsPerFrame,
              game.wallMsPerFrame / triangle.wallMsPerFrame, game.peakMb - triangle.peakMb);
  return 0;
}
