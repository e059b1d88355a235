#pragma once
// The renderer's shaders, written once for GLSL ES 3.00 and GLSL 3.30 core (the version
// line is put in front by GlProgram). Attribute locations are fixed by the renderer.
namespace engine::shaders {

// Lit meshes, one instance per object: a model matrix and a colour per instance. A
// vertex's own colour replaces the instance colour by its alpha (a fruit's stem and
// leaf). The light is worked out per vertex: the meshes are fine enough at the size they
// are seen for the shading to look the same, and a software rasteriser shades hundreds
// of thousands of pixels a frame against a few thousand vertices.
//
// One directional light, a sky/ground ambient, a soft highlight and a faint rim. Faces
// seen from behind (inside the open road) are lit as if they faced the camera.
inline constexpr const char* kMeshVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec4 aModel0;
in vec4 aModel1;
in vec4 aModel2;
in vec4 aModel3;
in vec4 aColor;
in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uViewDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 n = mat3(model) * aNormal;
  float len = length(n);
  n = len > 1e-6 ? n / len : vec3(0.0, 1.0, 0.0);
  if (dot(n, uViewDir) > 0.0) n = -n;
  float diffuse = max(dot(n, uLightDir), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 h = normalize(uLightDir - uViewDir);
  float s = max(dot(n, h), 0.0);
  s *= s;
  s *= s;
  s *= s;
  s *= s;
  s *= s;
  float edge = 1.0 - max(dot(n, -uViewDir), 0.0);
  float rim = edge * edge * edge * 0.12;
  vec3 base = mix(aColor.rgb, aTint.rgb, aTint.a);
  vColor = vec4(base * (ambient + diffuse * uLightColor) + vec3(s * 0.3 + rim), aColor.a);
  gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Plain coloured quads from the flat vertex list (the sky, trails, the middles of boxes):
// a program of their own, the cheapest a pixel can have.
inline constexpr const char* kPlainVertex = R"(
in vec3 aPosition;
in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The interpolated colour as it comes: the plain quads' fragments, and the lit meshes'
// (their light is worked out per vertex).
inline constexpr const char* kPlainFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Everything flat: the sky, trails, world labels and the HUD. Shape x: 0 atlas sprite,
// 4 plain vertex colour (the sky, trails), 1 distance-field text (y: outline
// width in pixels, z: outline opacity), 2 panel and 3 button face (y, z: half size, w:
// corner radius, in the box's units carried in uv).
inline constexpr const char* kUiVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
in vec4 aShape;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The flat things' fragments: one program for what comes from the atlas (sprites and
// text), one for the rounded boxes, drawn in runs of one program in the batch's order.
// A box's plain middle goes to the plain program. On a software rasteriser a branch
// costs every pixel of a run, so the two families no longer pay for each other; each
// further program costs a compile of its own, so the families stop at two.

// Atlas sprites (x 0: icons, the painted pictures, tinted) and distance-field text
// (x 1: y is the outline's width in pixels, z its opacity).
inline constexpr const char* kUiAtlasFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uAtlas, vUv);
  if (vShape.x < 0.5) {
    fragColor = texel * vColor;
    return;
  }
  float d = texel.a;
  float w = max(fwidth(d), 1e-4);
  float fill = smoothstep(0.5 - 0.7 * w, 0.5 + 0.7 * w, d);
  float edge = 0.5 - vShape.y * w;
  float outline = smoothstep(edge - 0.7 * w, edge + 0.7 * w, d) * vShape.z;
  vec3 rgb = mix(vec3(0.04, 0.05, 0.12), vColor.rgb, fill);
  fragColor = vec4(rgb, max(fill, outline) * vColor.a);
}
)";

// The HUD's texture laid over the frame, a texel to a pixel: its colours are already
// weighed by their cover, as blending the HUD into a clear texture leaves them.
inline constexpr const char* kUiCopyFragment = R"(
in vec2 vUv;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = texture(uAtlas, vUv); }
)";

// Rounded boxes: uv is the point in the box's own units from its centre; shape y, z are
// the half size and w the corner radius, in the same units. x 2: a panel, a lighter rim
// round a flat fill; x 3: a raised button face, lighter at the top, a darker lip at the
// bottom, a dark rim.
inline constexpr const char* kUiBoxFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
out vec4 fragColor;
void main() {
  vec2 halfSize = vShape.yz;
  float r = vShape.w;
  vec2 q = abs(vUv) - halfSize + vec2(r);
  float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
  float px = max(fwidth(dist), 1e-4);
  float inside = 1.0 - smoothstep(-0.5 * px, 0.5 * px, dist);
  float rim = smoothstep(-2.0 * px, -1.0 * px, dist);
  vec3 rgb = vColor.rgb;
  float a = vColor.a;
  if (vShape.x > 2.5) {
    float ty = clamp(vUv.y / max(halfSize.y, 1e-4), -1.0, 1.0);
    rgb *= mix(0.86, 1.12, ty * 0.5 + 0.5);
    float lip = 1.0 - smoothstep(-halfSize.y + 5.0 * px, -halfSize.y + 6.5 * px, vUv.y);
    rgb = mix(rgb, rgb * 0.68, lip);
    float shine = smoothstep(-4.0 * px, -2.5 * px, dist) * (1.0 - smoothstep(-2.0 * px, -1.2 * px, dist));
    rgb = mix(rgb, vec3(1.0), shine * 0.35 * step(0.0, ty));
    rgb = mix(rgb, rgb * 0.55, rim);
  } else {
    rgb = mix(rgb, min(rgb + vec3(0.18), vec3(1.0)), rim);
    a = mix(a, min(a + 0.15, 1.0), rim);
  }
  fragColor = vec4(min(rgb, vec3(1.0)), a * inside);
}
)";

}  // namespace engine::shaders
