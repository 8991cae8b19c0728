// The calibration curve as the Calibration page edits it, without a window:
// interpolation, what a slider, a box and a typed value change, reset, and
// curve files written and read back.
#include <cmath>

#include <gtest/gtest.h>

#include "CalibrationCurve.h"
#include "CalibrationReader.h"
#include "QueueDocument.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

// Index i stands at Value X 5 * i percent, so index 20 is the 100 percent end, and kPoints itself
// is the first index past the curve.
constexpr int kPoints = CCalibrationCurve::kPoints;

class Curve : public testing::Test {
 protected:
  void SetUp() override {
    // Reset marks the queue modified, so the flag is cleared last. Otherwise a later check of
    // IsModified would pass or fail because of this setup and not because of the call under test.
    queue.CreateNewQueue();
    curve.Reset();
    queue.SetModified(false);
  }
  // Every point's value must be the expected one for its index.
  template <typename Expected>
  void ExpectValues(Expected expected) {
    // The tolerance is for derived points: steps such as 500 / 105 have no exact binary form, and
    // the expected formula may round in another order than the curve does.
    for (int i = 0; i < kPoints; ++i) EXPECT_NEAR(expected(i), curve.Value(i), 1e-9) << "point " << i;
  }
  // The indices come out in ascending order, so tests can compare them with a sorted literal list.
  std::vector<int> ControlPoints() const {
    std::vector<int> points;
    for (int i = 0; i < kPoints; ++i)
      if (curve.IsControl(i)) points.push_back(i);
    return points;
  }

  CQueueDocument queue;
  // Declared after queue because members are constructed in declaration order and the curve is
  // built on the queue. The points live in the queue: tests change them there and see the result
  // through the curve.
  CCalibrationCurve curve{queue};
};

TEST_F(Curve, ResetGivesTheStraightLineWithTheEndsPinned) {
  // A curve far from straight first.
  curve.MoveSlider(7, 9000);
  curve.SetControl(0, false);
  // SetModified(false) is needed again here, since the two edits above are changes too and the
  // check below must show that Reset alone sets the flag.
  queue.SetModified(false);

  curve.Reset();
  EXPECT_TRUE(queue.IsModified());
  EXPECT_EQ((std::vector<int>{0, 20}), ControlPoints());
  for (int i = 0; i < kPoints; ++i) {
    EXPECT_EQ(5.0 * i, curve.Value(i)) << i;  // exact: the sliders stand on their marks
    // The slider counts in hundredths of a percent, so point 3 at 15 percent stands at 1500.
    EXPECT_EQ(500 * i, curve.SliderPosition(i)) << i;
  }
}

TEST_F(Curve, UntickingAnEndRunsTheCurveTowardBeyondTheLastPoint) {
  curve.SetControl(20, false);
  EXPECT_TRUE(queue.IsModified());
  EXPECT_EQ((std::vector<int>{0}), ControlPoints());
  // With the last point free, the line runs to 100 at one step past it, at Value X 105. Point 20
  // then gets 100 * 100 / 105, about 95.238, and the slider cuts that to 9523.
  ExpectValues([](int i) { return 5.0 * i * 100 / 105; });
  EXPECT_EQ(9523, curve.SliderPosition(20));

  // Without any control point the curve starts from (0, 0) as well.
  curve.SetControl(0, false);
  EXPECT_TRUE(ControlPoints().empty());
  ExpectValues([](int i) { return 5.0 * i * 100 / 105; });
}

TEST_F(Curve, ASliderPinsItsPointAtWholePercentsAndTheNeighboursFollow) {
  // Position 3075 is 30.75 percent; the slider stores and returns the whole percent, 30.
  EXPECT_EQ(30, curve.MoveSlider(10, 3075));
  EXPECT_TRUE(queue.IsModified());
  EXPECT_EQ((std::vector<int>{0, 10, 20}), ControlPoints());
  // The moved point splits the line in two: 3 per step from 0 up to 30, then 7 per step up to 100,
  // so point 5 gets 15 and point 15 gets 65.
  ExpectValues([](int i) { return i <= 10 ? 3.0 * i : 30 + 7.0 * (i - 10); });

  EXPECT_EQ(50, curve.MoveSlider(10, 5099)) << "truncated, not rounded";
  // The slider is read back from the stored value, so it drops from 5099 to 5000.
  EXPECT_EQ(5000, curve.SliderPosition(10));
}

TEST_F(Curve, TickingPinsAPointWhereItStandsAndUntickingLetsItFollowAgain) {
  curve.MoveSlider(10, 3000);
  // Point 4 is derived here, at 4 * 3 = 12 percent.
  const double before = curve.Value(4);
  curve.SetControl(4, true);
  EXPECT_EQ(before, curve.Value(4));
  EXPECT_EQ((std::vector<int>{0, 4, 10, 20}), ControlPoints());

  // Moving the neighbour no longer moves the pinned point.
  curve.MoveSlider(10, 8000);
  EXPECT_EQ(before, curve.Value(4));
  // Point 7 now lies between the pinned 12 at point 4 and 80 at point 10, three of six steps
  // along: 12 + 68 * 3 / 6 = 46.
  EXPECT_NEAR(before + (80 - before) * 3 / 6, curve.Value(7), 1e-9);

  curve.SetControl(4, false);
  // Once free, point 4 gives up the 12 it was pinned at and returns to the line from 0 to 80, at
  // 32.
  EXPECT_EQ(8.0 * 4, curve.Value(4));
}

TEST_F(Curve, ATypedValueIsStoredAsTypedAndAnEqualOneChangesNothing) {
  // A typed value keeps its fraction, unlike one set by the slider.
  EXPECT_TRUE(curve.TypeValue(5, 33.5));
  EXPECT_EQ(33.5, curve.Value(5));
  EXPECT_EQ((std::vector<int>{0, 5, 20}), ControlPoints());

  queue.SetModified(false);
  // TypeValue returns whether anything changed. An equal value returns false and leaves the
  // modified flag alone, so leaving a field without editing it is no change.
  EXPECT_FALSE(curve.TypeValue(5, 33.5));
  EXPECT_FALSE(queue.IsModified());
  // A derived point typed with the value it has is not pinned either.
  EXPECT_FALSE(curve.TypeValue(10, curve.Value(10)));
  EXPECT_FALSE(curve.IsControl(10));

  EXPECT_TRUE(curve.TypeValue(12, 33.339));
  // Only the slider position is cut to hundredths, from 33.339 to 3333.
  EXPECT_EQ(3333, curve.SliderPosition(12));
}

TEST_F(Curve, ATypedValueIsATonFromZeroToAHundredPercent) {
  // The values -0.001 and 100.001 lie just outside the two limits. A refused value must neither
  // pin the point nor move it from its derived 5 * 12 = 60.
  for (double refused : {-4.0, -0.001, 100.001, 130.0, 250.0}) {
    EXPECT_FALSE(curve.TypeValue(12, refused)) << refused;
    EXPECT_FALSE(curve.IsControl(12)) << refused;
    EXPECT_EQ(60, curve.Value(12)) << refused;
  }
  EXPECT_FALSE(queue.IsModified());
  EXPECT_EQ("Value Y must be between 0 and 100.", CCalibrationCurve::TypedValueRefusal());
  // Both limits themselves are accepted.
  EXPECT_TRUE(curve.TypeValue(12, 100));
  EXPECT_TRUE(curve.TypeValue(3, 0));
  EXPECT_EQ((std::vector<int>{0, 3, 12, 20}), ControlPoints());
}

TEST_F(Curve, AQueueFilesPointsOutsideTheTonesAreNamedAndTheSliderStopsAtItsEnds) {
  EXPECT_EQ("", CCalibrationCurve::Check(queue));
  // As a hand-edited queue file may hold them.
  queue.SetCurveControlPoint(4, true, false);
  // Setting the points directly on the queue goes past the range check of TypeValue, which would
  // refuse 250.
  queue.SetCurveValueY(4, 250, false);
  queue.SetCurveControlPoint(16, true, false);
  queue.SetCurveValueY(16, -3, false);
  // Interpolate replaces the 400 with a value between 250 and -3: 250 - 253 * 5 / 12, about 144.6.
  // That is still above 100, but Check names control points only, so point 9 is missing from the
  // text below.
  queue.SetCurveValueY(9, 400, false);  // a derived point follows its neighbours
  curve.Interpolate();
  EXPECT_EQ("Value Y of the calibration point at Value X 20 must be between 0 and 100.\n\n"
            "Value Y of the calibration point at Value X 80 must be between 0 and 100.\n\n",
            CCalibrationCurve::Check(queue));
  // The position is held within the slider's range even though the stored values remain 250 and
  // -3.
  EXPECT_EQ(CCalibrationCurve::kSliderMax, curve.SliderPosition(4));
  EXPECT_EQ(0, curve.SliderPosition(16));
}

TEST_F(Curve, InterpolatingDoesNotMarkTheQueueModified) {
  // A queue file stores derived points as they were; loading them and
  // drawing the curve is no change of the user's.
  queue.SetCurveValueY(3, 0, false);
  curve.Interpolate();
  EXPECT_EQ(15, curve.Value(3));
  EXPECT_FALSE(queue.IsModified());
}

TEST_F(Curve, PointsOutsideTheCurveAreIgnored) {
  // These are the nearest invalid indices on either side. Each edit must return 0 or false for
  // them and leave the queue untouched.
  for (int point : {-1, kPoints}) {
    curve.SetControl(point, true);
    EXPECT_EQ(0, curve.MoveSlider(point, 5000));
    EXPECT_FALSE(curve.TypeValue(point, 12));
  }
  EXPECT_FALSE(queue.IsModified());
  EXPECT_EQ((std::vector<int>{0, 20}), ControlPoints());
}

class CurveFile : public Curve {
 protected:
  ScratchHome folder;
  wxString Path(const char* name) { return wxString::FromUTF8(folder.File(name)); }
};

TEST_F(CurveFile, ALoadedFileSetsItsControlPointsAndTheRestFollows) {
  CCalibrationReader file;
  file.SetCalibrationItemPoint(10, true);
  file.SetCalibrationItemValue(10, 60);
  ASSERT_TRUE(file.SaveFile(Path("curve.xml")));

  // Point 3 is pinned first to show that LoadFrom also drops control points the file does not
  // have.
  curve.MoveSlider(3, 9000);  // replaced by the file's curve
  CCalibrationReader loaded;
  ASSERT_TRUE(loaded.LoadFile(Path("curve.xml")));
  curve.LoadFrom(loaded);
  // Only point 10 was set in the file's reader, yet both ends come out pinned, at 0 and 100.
  EXPECT_EQ((std::vector<int>{0, 10, 20}), ControlPoints());
  ExpectValues([](int i) { return i <= 10 ? 6.0 * i : 60 + 4.0 * (i - 10); });
}

TEST_F(CurveFile, ASavedCurveReloadsIdentically) {
  curve.MoveSlider(4, 3300);
  curve.TypeValue(9, 47.25);
  curve.TypeValue(15, 70.5);
  curve.SetControl(20, false);
  CCalibrationReader saved;
  curve.CopyTo(&saved);
  ASSERT_TRUE(saved.SaveFile(Path("saved.xml")));

  // A second queue keeps the reloaded curve from sharing points with the one that was saved, so a
  // match can only come from the file.
  CQueueDocument other;
  other.CreateNewQueue();
  CCalibrationCurve reloaded(other);
  CCalibrationReader file;
  ASSERT_TRUE(file.LoadFile(Path("saved.xml")));
  reloaded.LoadFrom(file);
  for (int i = 0; i < kPoints; ++i) {
    EXPECT_EQ(curve.IsControl(i), reloaded.IsControl(i)) << i;
    // Compared exactly, so a value must survive being written as text and parsed again without
    // losing a bit.
    EXPECT_EQ(curve.Value(i), reloaded.Value(i)) << i;
    EXPECT_EQ(curve.SliderPosition(i), reloaded.SliderPosition(i)) << i;
  }
}

TEST_F(CurveFile, EveryCurveTheEditorTakesLoadsBackTheSame) {
  // Curves as the user makes them: typed values of any precision within
  // the tones, slider positions, boxes ticked and unticked.
  struct Step {
    enum { kType, kSlide, kTick, kUntick } what;
    int point;
    // Percent for kType and a slider position for kSlide; ticking and unticking do not read it.
    double value;
  };
  // The typed values include long fractions, one tiny enough that a formatter may use an exponent,
  // and a falling curve with its ends swapped. The empty list saves the plain reset line.
  const std::vector<std::vector<Step>> curves = {
      {},
      {{Step::kType, 5, 33.5}},
      {{Step::kType, 5, 33.333}, {Step::kType, 6, 33.3333333333333}},
      {{Step::kType, 1, 0.0000001}, {Step::kType, 19, 99.995}, {Step::kType, 10, 12.345678901234567}},
      {{Step::kType, 0, 100}, {Step::kType, 20, 0}},
      {{Step::kSlide, 7, 5099}, {Step::kSlide, 13, 10000}, {Step::kSlide, 2, 0}},
      {{Step::kUntick, 20, 0}, {Step::kUntick, 0, 0}, {Step::kTick, 11, 0}},
      {{Step::kType, 4, 2.0 / 3}, {Step::kTick, 9, 0}, {Step::kUntick, 20, 0}},
  };
  const wxString path = Path("curve.xml");
  for (size_t n = 0; n < curves.size(); ++n) {
    // One curve object serves all the lists, so the points pinned by the previous list must go
    // first.
    curve.Reset();
    for (const Step& step : curves[n]) {
      switch (step.what) {
        case Step::kType: EXPECT_TRUE(curve.TypeValue(step.point, step.value)) << n; break;
        case Step::kSlide: curve.MoveSlider(step.point, int(step.value)); break;
        case Step::kTick: curve.SetControl(step.point, true); break;
        case Step::kUntick: curve.SetControl(step.point, false); break;
      }
    }
    // The curve is shown to be valid before it is saved, so a refusal on loading points at the
    // writing or reading of the file.
    ASSERT_EQ("", CCalibrationCurve::Check(queue)) << n;
    CCalibrationReader saved;
    curve.CopyTo(&saved);
    ASSERT_TRUE(saved.SaveFile(path)) << n;

    CQueueDocument other;
    other.CreateNewQueue();
    CCalibrationCurve reloaded(other);
    CCalibrationReader file;
    TCurveValueRefusal refusal;
    ASSERT_TRUE(file.LoadFile(path, &refusal)) << "curve " << n << " point " << refusal.point << " "
                                               << refusal.value;
    reloaded.LoadFrom(file);
    for (int i = 0; i < kPoints; ++i) {
      EXPECT_EQ(curve.IsControl(i), reloaded.IsControl(i)) << "curve " << n << " point " << i;
      // Derived points must match to the bit as well, which holds when both curves interpolate
      // from identical control values.
      EXPECT_EQ(curve.Value(i), reloaded.Value(i)) << "curve " << n << " point " << i;
    }
  }
}

TEST(CurveFileRefusal, NamesThePointAndTheValueWhenTheFileHasOne) {
  // Index 3 is reported as its Value X, 3 * 5 = 15, and the value is quoted as text, just as the
  // refusal holds it.
  EXPECT_EQ("Unable to load the calibration curve file: </c/curve.xml>.\n\n"
            "The point at Value X 15 has the Value Y \"250.00\", which is not a number between 0 and 100.",
            CCalibrationCurve::FileRefusal("/c/curve.xml", TCurveValueRefusal{3, "250.00"}));
  // A default refusal names no point, so the message ends after the first sentence, without the
  // blank line.
  EXPECT_EQ("Unable to load the calibration curve file: </c/broken.xml>.",
            CCalibrationCurve::FileRefusal("/c/broken.xml", TCurveValueRefusal{}));
}

TEST(CurveFileName, XmlIsAddedUnlessTheNameEndsInIt) {
  struct Case {
    const char* chosen;
    const char* saved;
  };
  // The ending is matched without regard to case and kept as chosen. Another ending is kept too
  // and gets .xml after it, and a dot in a folder name does not count as an ending.
  for (const Case& c : {Case{"/c/curve", "/c/curve.xml"}, Case{"/c/curve.txt", "/c/curve.txt.xml"},
                        Case{"/c/curve.xml", "/c/curve.xml"}, Case{"/c/curve.XML", "/c/curve.XML"},
                        Case{"/c.d/curve", "/c.d/curve.xml"}})
    EXPECT_EQ(c.saved, CCalibrationCurve::FileNameForSaving(c.chosen)) << c.chosen;
}

}  // namespace
