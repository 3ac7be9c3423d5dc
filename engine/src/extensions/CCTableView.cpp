// The table view and its cells (declared in extensions/GUI/CCTableView.h).
#include "extensions/GUI/CCTableView.h"

#include <algorithm>

#include "base/CCEngineRoots.h"
#include "base/CCRefHolder.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"

// Shows a long list using cells for just the rows in view, built on the scroll view's container. A
// table of running start positions, made from the sizes the data source gives, turns indices into
// places and offsets into indices. The table is its own scroll delegate, so each reported scroll
// recycles cells that left the view and asks the data source for missing ones. _cellsUsed, kept in
// index order, and the index set _indices describe the same shown cells and must change together,
// while _cellsFreed keeps cells for reuse. Taps are tracked on top of the scroll view's touch
// handling.
NS_CC_BEGIN
namespace extension {

TableViewCell* TableViewCell::create() {
  auto* cell = new (std::nothrow) TableViewCell();
  return autoreleaseIf(cell, cell && cell->init());
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container) {
  auto* table = new (std::nothrow) TableView();
  if (!table || !table->initWithViewSize(size, container)) {
    // The table is not in the autorelease pool yet, so it is deleted directly.
    delete table;
    return nullptr;
  }
  table->autorelease();
  table->setDataSource(dataSource);
  // Positions come first, because the content length is their last entry.
  table->updateCellPositions();
  table->_updateContentSize();
  return table;
}

TableView::TableView() = default;

TableView::~TableView() = default;

bool TableView::initWithViewSize(Size size, Node* container) {
  if (!ScrollView::initWithViewSize(size, container)) return false;
  _indices.clear();
  _vordering = VerticalFillOrder::BOTTOM_UP;
  setDirection(Direction::VERTICAL);
  // The table listens to its own scrolling, and cells are filled from there. The user's delegate
  // is kept apart in _tableViewDelegate and is called by the table.
  ScrollView::setDelegate(this);
  return true;
}

namespace {
// Holds a reference-counted data source or delegate while it is set.
template <class T>
void holdPart(T* part, T*& slot, Held<Ref>& slotRef, Ref* self) {
  // An object that is not a Ref is held by plain pointer only and must outlive its use here. The
  // table itself is not counted either, since a reference to itself would keep it alive for good.
  Ref* ref = dynamic_cast<Ref*>(part);
  if (ref == self) ref = nullptr;
  slotRef = ref;
  slot = part;
}
}  // namespace

void TableView::setDataSource(TableViewDataSource* source) {
  holdPart(source, _dataSource, _dataSourceRef, this);
}

void TableView::setDelegate(TableViewDelegate* delegate) {
  holdPart(delegate, _tableViewDelegate, _tableViewDelegateRef, this);
}

void TableView::setDirection(Direction direction) { ScrollView::setDirection(direction); }


void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (_vordering == order) return;
  _vordering = order;
  // With no cells shown there is nothing to lay out again; later placement reads the new order.
  if (!_cellsUsed.empty()) reloadData();
}

// At most a million cells: a larger count is taken as that many.
ssize_t TableView::cellCount() {
  constexpr ssize_t kMaxCells = 1 << 20;
  if (!_dataSource) return 0;
  // A negative count is taken as zero.
  return std::min(kMaxCells, std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(this)));
}

// --- layout -----------------------------------------------------------------------------

void TableView::updateCellPositions() {
  // Entry i is the start of cell i along the scroll direction, and one extra entry holds the total
  // length. Heights of 40, 60 and 50 give 0, 40, 100, 150.
  ssize_t count = cellCount();
  // Built apart: the data source may call back into the table meanwhile.
  CountedVector<float> positions(static_cast<size_t>(count) + 1, 0.0f);
  float current = 0.0f;
  for (ssize_t i = 0; i < count; ++i) {
    positions[i] = current;
    // Tested on every turn, as the call may clear the data source; the remaining cells then get
    // size zero.
    Size size = _dataSource ? _dataSource->tableCellSizeForIndex(this, i) : Size::ZERO;
    current += _direction == Direction::HORIZONTAL ? size.width : size.height;
  }
  positions[count] = current;
  _cellsPositions.swap(positions);
}

void TableView::_updateContentSize() {
  Size size;
  ssize_t count = cellCount();
  // The positions may be older than the count: lay out again when they differ.
  if (static_cast<ssize_t>(_cellsPositions.size()) != count + 1) updateCellPositions();
  if (count > 0 && !_cellsPositions.empty()) {
    float extent = _cellsPositions.back();
    if (_direction == Direction::HORIZONTAL) {
      // Across the scroll direction the content is as large as the view, so at scale 1 there is
      // nothing to scroll that way.
      size = Size(extent, _viewSize.height);
    } else {
      size = Size(_viewSize.width, extent);
    }
  }
  setContentSize(size);
  // Runs when the direction differs from the one last laid out. reloadData sets _oldDirection to
  // NONE to get the same return to the start.
  if (_oldDirection != _direction) {
    // The first layout shows the start of the list: its left end, or its top.
    if (_direction == Direction::HORIZONTAL) {
      setContentOffset(Vec2::ZERO);
    } else {
      // The y axis points up, so the top shows at the smallest offset: a view 200 high with
      // content 500 high gives -300.
      setContentOffset(Vec2(0, minContainerOffset().y));
    }
    _oldDirection = _direction;
  }
}

// The lower left corner of a cell in container space. An index outside the laid out range gives
// zero.
Vec2 TableView::offsetFromIndex(ssize_t idx) {
  if (idx < 0 || idx + 1 >= static_cast<ssize_t>(_cellsPositions.size())) return Vec2::ZERO;
  Vec2 offset = _direction == Direction::HORIZONTAL ? Vec2(_cellsPositions[idx], 0) : Vec2(0, _cellsPositions[idx]);
  if (_vordering == VerticalFillOrder::TOP_DOWN && _container) {
    float height = _cellsPositions[idx + 1] - _cellsPositions[idx];
    if (_direction == Direction::HORIZONTAL) {
      // In a horizontal table the positions hold widths, so the height has to be asked for; the
      // cell is then set against the top of the container.
      height = _dataSource ? _dataSource->tableCellSizeForIndex(this, idx).height : 0.0f;
      offset.y = _container->getContentSize().height - height;
    } else {
      // Counting from the top flips the start: in a content 150 high, a cell that starts at 40 and
      // is 60 high lands at 150 - 40 - 60 = 50.
      offset.y = _container->getContentSize().height - offset.y - height;
    }
  }
  return offset;
}

ssize_t TableView::indexFromOffset(Vec2 offset) {
  ssize_t count = static_cast<ssize_t>(_cellsPositions.size()) - 1;
  if (count <= 0 || !_container) return TableViewCell::INVALID_INDEX;
  if (_vordering == VerticalFillOrder::TOP_DOWN && _direction != Direction::HORIZONTAL)
    offset.y = _container->getContentSize().height - offset.y;
  float search = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
  // Points before the first cell or at the very end belong to no cell.
  if (search < _cellsPositions[0] || search >= _cellsPositions[count]) return TableViewCell::INVALID_INDEX;
  // The last cell whose start is at or before the point.
  auto it = std::upper_bound(_cellsPositions.begin(), _cellsPositions.begin() + count, search);
  // With starts 0, 40, 100, a search for 40 finds the entry 100 at place 2 and returns 1: a point
  // on a border belongs to the cell that starts there.
  return static_cast<ssize_t>(it - _cellsPositions.begin()) - 1;
}

// Reads the position table, so it has to be up to date for idx before this is called.
void TableView::setIndexForCell(ssize_t idx, TableViewCell* cell) {
  cell->setAnchorPoint(Vec2::ZERO);
  cell->setPosition(offsetFromIndex(idx));
  cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
  if (cell->getParent() != _container && _container) _container->takeChild(cell, cell->getLocalZOrder(), true);
  // A cell is never both free and in use, so it leaves the free list before it joins the used one.
  _cellsFreed.eraseObject(cell);
  if (!_cellsUsed.contains(cell)) {
    // Kept in index order.
    size_t at = 0;
    while (at < _cellsUsed.size() && _cellsUsed.at(at)->getIdx() < cell->getIdx()) ++at;
    _cellsUsed.insert(at, cell);
  }
  // scrollViewDidScroll checks this set to see what is missing; an index left out would be asked
  // for again. The cell's index must be set before this method runs.
  _indices.insert(cell->getIdx());
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
  RefHold hold(cell);
  if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
  if (!_cellsUsed.contains(cell)) return;  // the delegate moved it already
  // Added to the free list before it leaves the used one. Its index is then erased while the cell
  // still carries it, ahead of reset().
  _cellsFreed.pushBack(cell);
  _cellsUsed.eraseObject(cell);
  _indices.erase(cell->getIdx());
  cell->reset();
  if (cell->getParent() == _container && _container) _container->removeChild(cell, true);
}

void TableView::placeUsedCells() {
  for (TableViewCell* cell : _cellsUsed) setIndexForCell(cell->getIdx(), cell);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) {
  // The set answers quickly for cells that are not shown; null is the normal result for a row out
  // of view.
  if (_indices.find(idx) == _indices.end()) return nullptr;
  for (TableViewCell* cell : _cellsUsed)
    if (cell->getIdx() == idx) return cell;
  return nullptr;
}

TableViewCell* TableView::dequeueCell() {
  if (_cellsFreed.empty()) return nullptr;
  // The cell that has been free longest is reused first. With none free the result is null, and
  // the data source has to make a new one.
  TableViewCell* cell = _cellsFreed.at(0);
  // Handed to the current pool, so that it outlives its place in the list.
  rootRetain(EngineRoot::kAutoreleasePool, cell);
  cell->autorelease();
  _cellsFreed.erase(0);
  return cell;
}

// --- changes ----------------------------------------------------------------------------

void TableView::reloadData() {
  RefHold hold(this);
  _oldDirection = Direction::NONE;
  // Walks a copy, since the delegate and the removal of cells can run code that changes the list.
  Vector<TableViewCell*> used = _cellsUsed.snapshot();
  for (TableViewCell* cell : used) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellWillRecycle(this, cell);
    _cellsFreed.pushBack(cell);
    cell->reset();
    if (cell->getParent() == _container && _container) _container->removeChild(cell, true);
  }
  // Both records are emptied before the new layout, because setting the offset there can already
  // fill the view.
  _indices.clear();
  _cellsUsed.clear();
  updateCellPositions();
  _updateContentSize();
  if (cellCount() > 0) scrollViewDidScroll(this);
}

void TableView::updateCellAtIndex(ssize_t idx) {
  if (idx < 0 || !_dataSource) return;
  ssize_t count = cellCount();
  if (count == 0 || idx > count - 1) return;
  RefHold hold(this);
  // The old cell is freed first, so the data source can dequeue that very cell for its
  // replacement.
  if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
  TableViewCell* cell = _dataSource ? _dataSource->tableCellAtIndex(this, idx) : nullptr;
  // No cell, or one that is already on show, leaves the table as it is.
  if (!cell || (cell->getParent() == _container && _cellsUsed.contains(cell))) return;
  RefHold holdCell(cell);
  // The index has to be set first: addCellIfNecessary sorts by it and records it.
  setIndexForCell(idx, cell);
  addCellIfNecessary(cell);
}

void TableView::insertCellAtIndex(ssize_t idx) {
  if (idx < 0 || !_dataSource) return;
  // The count is read from the source as it is now, so the new row must already be in the data
  // when this is called.
  ssize_t count = cellCount();
  if (count == 0 || idx > count - 1) return;
  RefHold hold(this);
  // The cells at and after idx move one place on.
  std::set<ssize_t> indices;
  for (TableViewCell* cell : _cellsUsed) {
    // With 3, 4 and 5 shown, inserting at 4 leaves 3, 5 and 6; index 4 is then free for
    // updateCellAtIndex to fill.
    if (cell->getIdx() >= idx) cell->setIdx(cell->getIdx() + 1);
    indices.insert(cell->getIdx());
  }
  _indices = indices;
  updateCellPositions();
  _updateContentSize();
  // Placed after the content size is set, since top-down places are measured from the container's
  // height.
  placeUsedCells();
  updateCellAtIndex(idx);
  // Recycles cells that the new one pushed out of view.
  scrollViewDidScroll(this);
}

void TableView::removeCellAtIndex(ssize_t idx) {
  if (idx < 0 || !_dataSource) return;
  RefHold hold(this);
  // The cell goes before the renumbering; otherwise it and its successor would share an index.
  if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
  // The cells after idx move one place back.
  std::set<ssize_t> indices;
  for (TableViewCell* cell : _cellsUsed) {
    // With 3, 4 and 5 shown, removing 4 leaves 3 and the old 5 as 4. The layout below uses the
    // data source's current count and sizes, so the row must already be out of the data.
    if (cell->getIdx() > idx) cell->setIdx(cell->getIdx() - 1);
    indices.insert(cell->getIdx());
  }
  _indices = indices;
  updateCellPositions();
  _updateContentSize();
  placeUsedCells();
  scrollViewDidScroll(this);
}

// --- scrolling: the shown cells follow the offset ------------------------------------------

void TableView::scrollViewDidScroll(ScrollView*) {
  // Filling can scroll or call back into the table; a nested call returns here, so the list is not
  // changed by two fills at once.
  if (_filling || !_container) return;
  ssize_t count = cellCount();
  RefHold hold(this);
  if (_tableViewDelegate) _tableViewDelegate->scrollViewDidScroll(this);
  if (count == 0 || !_container) return;
  // The source's count changed without a reload: lay out again before looking up any index.
  if (static_cast<ssize_t>(_cellsPositions.size()) != count + 1) {
    updateCellPositions();
    placeUsedCells();
  }
  count = static_cast<ssize_t>(_cellsPositions.size()) - 1;
  if (count <= 0 || !_container) return;
  _filling = true;
  // The part of the container in view, along the table's direction.
  const float scaleX = _container->getScaleX() != 0 ? _container->getScaleX() : 1.0f;
  // A zero scale is read as 1 to avoid dividing by zero.
  const float scaleY = _container->getScaleY() != 0 ? _container->getScaleY() : 1.0f;
  // The negated offset is the container point at the view's lower left corner; dividing by the
  // scale turns it into container units.
  Vec2 low = getContentOffset() * -1.0f;
  low.x /= scaleX;
  low.y /= scaleY;
  Vec2 high = low + Vec2(_viewSize.width / scaleX, _viewSize.height / scaleY);
  ssize_t first = 0, last = count - 1;
  const float total = _cellsPositions[count];
  auto indexAt = [&](float along) {
    // While the content is pulled past an end the point lies outside the list; clamping keeps the
    // first or last cell in range.
    along = std::max(0.0f, std::min(along, total));
    auto it = std::upper_bound(_cellsPositions.begin(), _cellsPositions.begin() + count, along);
    return std::max<ssize_t>(0, std::min<ssize_t>(count - 1, (it - _cellsPositions.begin()) - 1));
  };
  if (_direction == Direction::HORIZONTAL) {
    first = indexAt(low.x);
    last = indexAt(high.x - 0.001f);
  } else {
    float height = _container->getContentSize().height;
    float lo = low.y, hi = high.y - 0.001f;
    if (_vordering == VerticalFillOrder::TOP_DOWN) {
      // With content 500 and view 200 high at the top, low.y is 300 and high.y is 500, so the
      // range runs from 0.001 to 199.999. With cells 50 high that is 0 to 3; without the small
      // step, cell 4, which starts at 200, would count as in view.
      lo = height - (high.y - 0.001f);
      hi = height - low.y - 0.001f;
    }
    first = indexAt(lo);
    last = indexAt(hi);
  }
  // Cells that left the view are recycled; the missing ones are asked for.
  Vector<TableViewCell*> used = _cellsUsed.snapshot();
  for (TableViewCell* cell : used)
    if (cell->getIdx() < first || cell->getIdx() > last) moveCellOutOfSight(cell);
  // Runs after the recycling, so the cells just freed can be dequeued for the missing rows.
  for (ssize_t i = first; i <= last && _dataSource; ++i)
    if (_indices.find(i) == _indices.end()) updateCellAtIndex(i);
  _filling = false;
}

void TableView::scrollViewDidZoom(ScrollView*) {
  // No cells are filled here: setZoomScale goes on to set the offset, and that reaches
  // scrollViewDidScroll.
  if (_tableViewDelegate) _tableViewDelegate->scrollViewDidZoom(this);
}

// --- touches: a tap on a cell -------------------------------------------------------------

void TableView::setTouchedCell(TableViewCell* cell) {
  _touchedCell = cell;
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
  if (!isVisible()) return false;
  RefHold hold(this);
  // The base class goes first, because the test below needs the touch to be in _touches already.
  bool claimed = ScrollView::onTouchBegan(touch, event);
  if (claimed && _touches.size() == 1 && _container) {
    ssize_t index = indexFromOffset(_container->convertTouchToNodeSpace(touch));
    // A touch where no cell is shown leaves no touched cell.
    setTouchedCell(index == TableViewCell::INVALID_INDEX ? nullptr : cellAtIndex(index));
    if (_touchedCell && _tableViewDelegate) _tableViewDelegate->tableCellHighlight(this, _touchedCell);
  } else if (_touchedCell) {
    // A second finger, or a touch that was not claimed, ends the pending tap.
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    setTouchedCell(nullptr);
  }
  return claimed;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
  RefHold hold(this);
  ScrollView::onTouchMoved(touch, event);
  // Once the drag passes the threshold it is a scroll, so the release no longer counts as a tap.
  if (_touchedCell && isTouchMoved()) {
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    setTouchedCell(nullptr);
  }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
  if (!isVisible()) return;
  RefHold hold(this);
  if (_touchedCell && touch) {
    TableViewCell* cell = _touchedCell;
    RefHold holdCell(cell);
    // Cleared before the delegate runs, so a nested call finds no pending tap. The local hold
    // keeps the cell alive even if the delegate reloads the table.
    setTouchedCell(nullptr);
    if (getViewRect().containsPoint(touch->getLocation()) && _tableViewDelegate) {
      _tableViewDelegate->tableCellUnhighlight(this, cell);
      // Tested again, since the unhighlight call may have cleared the delegate.
      if (_tableViewDelegate) _tableViewDelegate->tableCellTouched(this, cell);
    }
  }
  // Runs after the tap is dealt with; it forgets the touch and starts the coast.
  ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
  RefHold hold(this);
  ScrollView::onTouchCancelled(touch, event);
  if (_touchedCell) {
    TableViewCell* cell = _touchedCell;
    RefHold holdCell(cell);
    setTouchedCell(nullptr);
    // A cancelled touch takes the highlight off but never reports a tap.
    if (_tableViewDelegate) _tableViewDelegate->tableCellUnhighlight(this, cell);
  }
}

}  // namespace extension
NS_CC_END
