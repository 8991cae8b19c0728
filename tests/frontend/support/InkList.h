// Builds rip_ink lists for tests; the entries live as long as the object.
#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "orvogs.h"

namespace varnix_test {

class InkList {
public:
    // Appends an ink; an empty name is the "other colours" entry.
    rip_ink& Add(const std::string& name, int print_mode, double angle) {
        inks_.emplace_back();
        rip_ink& ink = inks_.back();
        std::memset(&ink, 0, sizeof ink);
        std::strncpy(ink.name, name.c_str(), sizeof ink.name - 1);
        ink.print_mode = print_mode;
        ink.angle = angle;
        if (inks_.size() > 1)
            inks_[inks_.size() - 2].next = &ink;
        return ink;
    }

    void SetThreshold(rip_ink& ink, int width, int height, const std::string& file) {
        files_.push_back(file);
        ink.cell_width = width;
        ink.cell_height = height;
        ink.threshold_file = files_.back().data();
    }

    void SetCurve(rip_ink& ink, std::vector<rip_curve_point> points) {
        curves_.push_back(std::move(points));
        ink.point_count = static_cast<int32_t>(curves_.back().size());
        ink.points = curves_.back().data();
    }

    rip_ink* First() { return inks_.empty() ? nullptr : &inks_.front(); }

private:
    std::deque<rip_ink> inks_;
    std::deque<std::string> files_;
    std::deque<std::vector<rip_curve_point>> curves_;
};

}  // namespace varnix_test
