#pragma once
// The common library's small static tools: screen metrics, random numbers, colour packing,
// textures and block geometry.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "util/ByteGrid.h"
#include "util/LineOffset.h"
#include "util/Point.h"

namespace rt {
class Camera;
class CanvasScaler;
class Image;
class Mesh;
class Texture2D;
}  // namespace rt

namespace VHCommon {

class VHTool {
public:
    // --- Screen metrics
    // The device's dots per inch; 160 (with a log line) when the device reports none.
    static float GetScreenDPI();
    // The screen size in pixels, as floats.
    static rt::Vec2 GetScreenPixelSize();
    // Physical and world lengths for the camera that draws an object; -1 without a camera.
    // A camera with a 2D toolkit camera measures by its screen extents, any other by twice its
    // orthographic size; a camera of zero pixel height gives 0.
    static float ConvertPixelToMillimeter(const rt::Camera* camera, float pixel);
    static float ConvertPixelToWorldLength(const rt::Camera* camera, float pixel);
    static float ConvertMillimeterToWorldLength(const rt::Camera* camera, float millimeter);
    // Screen pixels per reference pixel of a canvas scaler (1 without a scaler or for a zero
    // reference size).
    static float GetRateCanvasPixel(const rt::CanvasScaler* scaler);

    // --- Random numbers
    // Writing the seed also switches the seeded generator on.
    static int32_t Seed();
    static void SetSeed(int32_t value);
    static bool UseSeed();
    static void SetUseSeed(bool on);

    // An integer from min (inclusive) to max (exclusive): from the seeded generator when UseSeed
    // is on, from the engine's random source otherwise.
    static int32_t Rand(int32_t min, int32_t max);
    // One generator step on the caller's seed; 0 to 32767.
    static int32_t MS_Rand(int32_t& _seed);
    // Calls action with each number of beginIndex..endIndex once, in random order, until it
    // answers false.
    static void ExecuteForEachRandomIndex(int32_t beginIndex, int32_t endIndex, const std::function<bool(int32_t)>& action);
    // A stable per-install number from the advertiser id: the sum of its ASCII bytes, mod max
    // (the bare sum for 0, 0 for -1).
    static int32_t GetUniqueIndex(int32_t max);
    // The same rule for a given advertising id.
    static int32_t UniqueIndexOf(const std::string& advertisingId, int32_t max);

    // --- Colours, packed as ARGB (a in the top byte).
    static uint32_t ColorToUInt(rt::Color32 color);
    static rt::Color32 UIntToColor(uint32_t argb);

    // --- Textures
    // A new RGBA32 texture filled with one colour, applied.
    static std::shared_ptr<rt::Texture2D> CreateDummyTexture(int32_t width, int32_t height, rt::Color color);
    // A persistent object with a canvas image, scaled to the texture's aspect on a portrait
    // screen (the texture is not attached). None for a none texture.
    static rt::Ref<rt::Image> MakeGUITexture(const std::shared_ptr<rt::Texture2D>& texture, float screenScaleHeight);
    // Tiles `textures` into `target` on an xCount x yCount grid, left to right and top to bottom,
    // nearest-sample scaled; uncovered pixels become transparent black. False (error logged,
    // target unchanged) when a cell falls outside the target or a texture is none.
    static bool MergeTexture2D(rt::Texture2D& target, const std::vector<std::shared_ptr<rt::Texture2D>>& textures,
                               int32_t xCount, int32_t yCount);
    // Sets alpha 255 in every pixel and applies.
    static void ConvertToNonTransparent(rt::Texture2D& texture);

    // --- Block geometry (outlines of grid blocks as strip meshes)
    // A grid of xmax x ymax filled with negVal, each block's cell set to posVal (a block outside
    // the grid: std::out_of_range).
    static ByteGrid CreateBitMapFromBlocks(const std::vector<Point>& blks, uint8_t posVal, uint8_t negVal,
                                           int32_t xmax, int32_t ymax);
    // Labels the connected cells of `data` into `labels` (same size, all 0): 8-connected with
    // use8Way, else 4-connected. Returns the largest final label (labels are not renumbered).
    // More than 255 provisional labels: std::overflow_error.
    static int32_t ConnectedComponentLabeling(const ByteGrid& data, ByteGrid& labels, int32_t xmax, int32_t ymax,
                                              bool use8Way);
    static std::set<uint8_t> Get5Neighbors(const ByteGrid& grid, Point cur);
    static std::set<uint8_t> Get3Neighbors(const ByteGrid& grid, Point cur);
    // The cell's byte, 0 outside the grid.
    static uint8_t Grid(const ByteGrid& grid, Point p);
    static uint8_t Grid(const ByteGrid& grid, int32_t x, int32_t y);
    static int32_t MarchingSquareVal(const ByteGrid& data, int32_t x, int32_t y, uint8_t v);
    // The first cell holding val, rows from y = 0 up; (-1, -1) when none does.
    static Point FindFirstOccurance(const ByteGrid& grid, uint8_t val);
    // The closed border (start repeated at the end) of one label, or none.
    static std::optional<std::vector<Point>> CreateEdgePointsForLabel(const ByteGrid& labels, int32_t labelIndex);
    // Cuts the right-angled corners of a closed polyline (last point = first).
    static std::vector<rt::Vec3> MakeRound(const std::vector<rt::Vec3>& vec, float radius);
    // A textured strip along the points; fewer than two points give an empty mesh and a line of
    // length 0 gets u = 0 everywhere.
    static std::shared_ptr<rt::Mesh> CreateLineMesh(const std::vector<rt::Vec3>& pos, float lineWidth, float uvScale,
                                                    bool flipY, bool closed, LineOffset Loffset);
    static std::shared_ptr<rt::Mesh> CreateBoundMeshFromRect(rt::Rect rc, float lineWidth, float radius, float uvScale,
                                                             LineOffset Loffset);
    // The outer borders and enclosed holes of the blocks as one strip mesh. No blocks:
    // std::invalid_argument; a negative coordinate: std::out_of_range.
    static std::shared_ptr<rt::Mesh> CreateBoundMeshFromBlocks(const std::vector<Point>& blks, float blockSize,
                                                               float border, float round, float lineWidth,
                                                               float lineUVScale, LineOffset outsideLineOffset,
                                                               LineOffset insideLineOffset);
    // Logs the grid, top row first, each row's values without separators.
    static void Print(const ByteGrid& board);
};

}  // namespace VHCommon
