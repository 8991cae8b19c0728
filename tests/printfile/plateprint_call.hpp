// One call of plateprint() with every argument named, defaults being a
// 2 x 1 inch medium with no margins, offsets or centring, model 2.
#pragma once

#include <filesystem>

#include "plateprint.h"

namespace printfile_test {

struct PlateprintCall {
    float offset_x = 0, offset_y = 0;
    float media_width = 2.0f, media_height = 1.0f;
    float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
    int center_x = 0, center_y = 0, rotation = 0;
    unsigned char media_type = 0;
    signed char line_feed = 0;
    int model = 2;

    int raster_start = -1;
    int row_record_size = -1;

    int run(const std::filesystem::path& tiff, const std::filesystem::path& print) {
        return plateprint(tiff.c_str(), print.c_str(), offset_x, offset_y, media_width,
                          media_height, margin_left, margin_right, margin_top, margin_bottom,
                          center_x, center_y, rotation, media_type, line_feed, model,
                          &raster_start, &row_record_size);
    }
};

}  // namespace printfile_test
