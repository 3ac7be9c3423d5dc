#include "renderer/CCRenderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstddef>

#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

inline void transformVertex(const Mat4& t, const Vec3& in, Vec3& out) {
  const float* m = t.m;
  out.x = m[0] * in.x + m[4] * in.y + m[8] * in.z + m[12];
  out.y = m[1] * in.x + m[5] * in.y + m[9] * in.z + m[13];
  out.z = m[2] * in.x + m[6] * in.y + m[10] * in.z + m[14];
}

}  // namespace

void Renderer::addQuads(Texture2D* texture, const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t count,
                        const Mat4& modelView) {
  if (!texture || !quads || count == 0) return;
  size_t first = _quads.size();
  _quads.resize(first + count);
  V3F_C4B_T2F_Quad* out = &_quads[first];
  for (size_t i = 0; i < count; ++i) {
    const V3F_C4B_T2F_Quad& q = quads[i];
    V3F_C4B_T2F_Quad& o = out[i];
    o = q;
    transformVertex(modelView, q.tl.vertices, o.tl.vertices);
    transformVertex(modelView, q.bl.vertices, o.bl.vertices);
    transformVertex(modelView, q.tr.vertices, o.tr.vertices);
    transformVertex(modelView, q.br.vertices, o.br.vertices);
  }
  if (!_batches.empty()) {
    Batch& last = _batches.back();
    if (last.texture == texture && last.blend == blend && last.first + last.count == first) {
      last.count += count;
      return;
    }
  }
  _batches.push_back(Batch{texture, blend, first, count});
}

Renderer::~Renderer() {
  for (const Batch& batch : _lastBatches) batch.texture->release();
}

void Renderer::clear() {
  _quads.clear();
  _batches.clear();
}

void Renderer::keepAsLastFrame() {
  for (const Batch& batch : _batches) batch.texture->retain();
  for (const Batch& batch : _lastBatches) batch.texture->release();
  _lastQuads.swap(_quads);
  _lastBatches.swap(_batches);
  clear();
}

void Renderer::render(float viewWidth, float viewHeight) {
  _drawnQuads = _quads.size();
  _drawnBatches = _batches.size();
  if (_quads.empty() || !glfwGetCurrentContext()) {
    keepAsLastFrame();
    return;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, viewWidth, 0.0, viewHeight, -1024.0, 1024.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  if (_indices.size() < _quads.size() * 6) {
    size_t quads = _quads.size();
    _indices.resize(quads * 6);
    for (size_t i = 0; i < quads; ++i) {
      unsigned int base = static_cast<unsigned int>(i * 4);  // tl, bl, tr, br
      unsigned int* idx = &_indices[i * 6];
      idx[0] = base;
      idx[1] = base + 1;
      idx[2] = base + 2;
      idx[3] = base + 3;
      idx[4] = base + 2;
      idx[5] = base + 1;
    }
  }

  const auto* base = reinterpret_cast<const unsigned char*>(_quads.data());
  const GLsizei stride = sizeof(V3F_C4B_T2F);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base + offsetof(V3F_C4B_T2F, vertices));
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(V3F_C4B_T2F, colors));
  glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(V3F_C4B_T2F, texCoords));
  for (const Batch& batch : _batches) {
    if (!batch.texture->ensureUploaded()) continue;
    glBindTexture(GL_TEXTURE_2D, batch.texture->getName());
    glBlendFunc(batch.blend.src, batch.blend.dst);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_INT,
                   _indices.data() + batch.first * 6);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  keepAsLastFrame();
}

NS_CC_END
