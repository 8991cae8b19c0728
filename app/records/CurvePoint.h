// A point of a calibration curve.
#pragma once

// Point i of a curve maps the input tone 5*i percent to value (output
// percent). Control points are set by the user; the others follow by
// interpolation between them.
struct TCurvePoint {
  static constexpr int kCount = 21;  // input tones 0, 5, ... 100 percent

  bool control = false;
  double value = 0;
};
