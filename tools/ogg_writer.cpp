/*
 * Encodes samples pulled from a callback as Vorbis and writes them to a file as one logical Ogg
 * stream. Three header packets go out first; then blocks of samples pass through analysis, bitrate
 * management and paging until the page marked end of stream is written. A failed write doesn't
 * stop the encoding, it only turns the result false.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace {
bool WritePage(FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
}
}  // namespace

bool WriteOggVorbis(const std::string& path, int rate, int channels, long frames,
                    const std::function<float(long, int)>& sample, bool append, int serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codes;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codes);
  // Flushing, unlike pageout, forces out partly filled pages, so the audio packets begin on a
  // fresh page as Vorbis requires.
  bool ok = true;
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) ok = WritePage(f, page) && ok;
  long written = 0;
  bool eos = false;
  while (!eos) {
    // For 2500 frames the passes take 1024, 1024 and 452, then 0.
    long n = std::min(1024L, frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = sample(written + i, c);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      written += n;
    } else {
      // Zero frames tells the encoder the input is over; its last packet then carries the
      // end-of-stream mark that ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page)) {
          ok = WritePage(f, page) && ok;
          eos = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  // The info is cleared last because the encoder state points to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Closing flushes buffered bytes, so its failure counts too.
  return (std::fclose(f) == 0) && ok;
}
