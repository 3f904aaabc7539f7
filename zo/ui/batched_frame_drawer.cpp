// Running a batched frame through the UI and layer programs in row bands.

#include "zo/ui/batched_frame_drawer.h"

#include <algorithm>
#include <cstring>

#include "zo/platform/worker_pool.h"
#include "zo/ui/display_list.h"
#include "zo/ui/glyph_atlas.h"
#include "zo/ui/image_slot_table.h"
#include "zo/ui/primitive_batcher.h"

namespace zo::ui::render {
namespace {

static_assert(sizeof(Primitive) == sizeof(shaders::ui::Primitive));
static_assert(sizeof(GpuTransform) == sizeof(shaders::ui::Transform));
static_assert(sizeof(GpuColorMatrix) == sizeof(shaders::ui::ColorMatrix));

// The 1 x 1 transparent texel bound where a texture slot has nothing to show.
std::uint32_t gTransparentTexel = 0;

shaders::ui::TextureView TransparentTexture(shaders::ui::PixelFormat format) {
  return shaders::ui::TextureView{&gTransparentTexel, 1, 1, 4, format};
}

}  // namespace

void BatchedFrameDrawer::Draw(const PrimitiveBatcher& batcher, const DisplayList& list, const GlyphAtlas* atlas,
                              const ImageSlotTable* images, float scale, const shaders::ui::TextureView& target,
                              platform::WorkerPool* pool) {
  using namespace shaders::ui;
  if (target.Empty() || target.format != PixelFormat::BGRA8Unorm) return;
  const auto* primitives = reinterpret_cast<const shaders::ui::Primitive*>(batcher.Primitives().data());
  const auto* transforms = reinterpret_cast<const shaders::ui::Transform*>(batcher.Transforms().data());
  const auto* matrices = reinterpret_cast<const shaders::ui::ColorMatrix*>(batcher.ColorMatrices().data());

  TextureView atlasView = TransparentTexture(PixelFormat::R8Unorm);
  if (atlas != nullptr) {
    atlasView = TextureView{const_cast<std::uint8_t*>(atlas->Pixels()), atlas->Width(), atlas->Height(),
                            atlas->RowPitch(), PixelFormat::R8Unorm};
  }
  prepared_.clear();
  setups_.clear();
  bool anyLayer = false;
  for (const Batch& batch : batcher.Batches()) {
    PreparedBatch p;
    UiDrawBindings& b = p.bindings;
    b.frame = FrameConstants{{2.0f / target.width, 2.0f / target.height, -1, -1}, batch.first, scale, {0, 0}};
    b.primitives = primitives;
    b.primitiveCount = static_cast<std::uint32_t>(batcher.Primitives().size());
    b.transforms = transforms;
    b.transformCount = static_cast<std::uint32_t>(batcher.Transforms().size());
    b.atlas = atlasView;
    b.image = TransparentTexture(PixelFormat::BGRA8Unorm);
    if (batch.image >= 0 && images != nullptr) {
      const TextureView view = images->View(static_cast<std::uint32_t>(batch.image));
      if (!view.Empty()) {
        b.image = view;
        b.range.imagePremultiplied = images->Premultiplied(static_cast<std::uint32_t>(batch.image)) ? 1 : 0;
      }
    }
    b.colorMatrices = matrices;
    b.colorMatrixCount = static_cast<std::uint32_t>(batcher.ColorMatrices().size());
    b.instanceCount = batch.count;
    p.layer = batch.layer <= list.layers.size() ? batch.layer : 0;
    anyLayer = anyLayer || p.layer != 0;
    RunUiVertexStage(b, target.width, target.height, scratch_);
    p.firstSetup = setups_.size();
    p.setupCount = scratch_.size();
    setups_.insert(setups_.end(), scratch_.begin(), scratch_.end());
    prepared_.push_back(p);
  }

  TextureView artwork;
  if (anyLayer) {
    artwork.width = target.width;
    artwork.height = target.height;
    artwork.rowBytes = std::size_t{target.width} * 8;
    artwork.format = PixelFormat::RGBA16Float;
    artwork_.resize(artwork.rowBytes * target.height);
    artwork.pixels = artwork_.data();
  }

  // A first instance that paints every pixel opaquely makes the clear moot.
  bool covered = false;
  if (!prepared_.empty() && prepared_[0].layer == 0 && prepared_[0].setupCount > 0) {
    const InstanceSetup& first = setups_[prepared_[0].firstSetup];
    covered = first.shape == 0 && first.stroke <= 0 && first.color[3] >= 1.0f && !first.clipShape &&
              first.b == 0 && first.c == 0 && first.x0 == 0 && first.y0 == 0 &&
              first.x1 == static_cast<std::int32_t>(target.width) &&
              first.y1 == static_cast<std::int32_t>(target.height);
  }
  const std::uint32_t bands = (target.height + kBandRows - 1) / kBandRows;
  auto drawBands = [&](unsigned first, unsigned last) {
    for (unsigned band = first; band < last; ++band) {
      const std::uint32_t y0 = band * kBandRows, y1 = std::min(target.height, y0 + kBandRows);
      if (!covered) ClearRows(target, y0, y1);
      std::size_t i = 0;
      while (i < prepared_.size()) {
        const PreparedBatch& p = prepared_[i];
        if (p.layer == 0) {
          RunUiFragmentStage(p.bindings, setups_.data() + p.firstSetup, p.setupCount, target, y0, y1);
          ++i;
          continue;
        }
        // Every consecutive batch of this layer draws into the artwork, which
        // is then composited once.
        ClearRows(artwork, y0, y1);
        std::size_t j = i;
        for (; j < prepared_.size() && prepared_[j].layer == p.layer; ++j) {
          const PreparedBatch& q = prepared_[j];
          RunUiFragmentStage(q.bindings, setups_.data() + q.firstSetup, q.setupCount, artwork, y0, y1);
        }
        const PaintLayer& layer = list.layers[p.layer - 1];
        RunLayerComposite(LayerParameters{layer.opacity, layer.blendMode}, artwork, target, y0, y1);
        i = j;
      }
    }
  };
  if (pool == nullptr) {
    drawBands(0, bands);
  } else {
    pool->ForRange(bands, 1, drawBands);
  }
}

}  // namespace zo::ui::render
