#include "support/gif_frames.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

GifFrames readGifFrames(const std::string& path, const GifScreenVisitor& each) {
  GifFrames d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path;
    return d;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return d;
  }
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  d.aspectByte = gif->AspectByte;
  // The loop extension comes before the first image, so the decoder keeps it with that image.
  if (gif->ImageCount > 0) {
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e < first.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = first.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
        d.loops = true;
    }
  }
  const size_t size = size_t(d.width) * d.height;
  std::vector<uint8_t> indices(size, 0);
  std::vector<uint8_t> colours(size * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    const GifImageDesc& desc = saved.ImageDesc;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    GifImage image;
    image.left = desc.Left;
    image.top = desc.Top;
    image.width = desc.Width;
    image.height = desc.Height;
    image.localTable = desc.ColorMap != nullptr;
    image.delay = control.DelayTime;
    image.transparent = control.TransparentColor;
    image.disposal = control.DisposalMode;
    const ColorMapObject* table = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!table) {
      ADD_FAILURE() << path << ": image " << i << " has no colour table";
      break;
    }
    for (int c = 0; c < table->ColorCount && c < 256; ++c) {
      image.table[c * 3] = table->Colors[c].Red;
      image.table[c * 3 + 1] = table->Colors[c].Green;
      image.table[c * 3 + 2] = table->Colors[c].Blue;
    }
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const uint8_t index = saved.RasterBits[y * desc.Width + x];
        if (index == control.TransparentColor) continue;
        const size_t at = size_t(desc.Top + y) * d.width + desc.Left + x;
        indices[at] = index;
        for (int c = 0; c < 3; ++c) colours[at * 3 + c] = image.table[index * 3 + c];
      }
    }
    d.images.push_back(image);
    each(image, indices, colours);
  }
  DGifCloseFile(gif, &error);
  return d;
}

GifFrames readGifFrames(const std::string& path) {
  std::vector<std::vector<uint8_t>> indices, colours;
  GifFrames d = readGifFrames(path, [&](const GifImage&, const std::vector<uint8_t>& i, const std::vector<uint8_t>& c) {
    indices.push_back(i);
    colours.push_back(c);
  });
  d.indices = std::move(indices);
  d.colours = std::move(colours);
  return d;
}
