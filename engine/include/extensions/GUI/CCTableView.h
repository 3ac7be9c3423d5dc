#pragma once
// A scroll view whose container holds a list of cells asked from a data
// source: only the cells in view exist; cells that leave the view are
// recycled (dequeueCell hands them back). Vertical by default, laid out top
// down or bottom up; each cell anchored at its bottom-left corner.
#include <set>
#include <vector>

#include "base/CCVector.h"
#include "base/ccNativeMemory.h"
#include "extensions/GUI/CCScrollView.h"

NS_CC_BEGIN
namespace extension {

class TableView;

class TableViewCell : public Node {
 public:
  static constexpr ssize_t INVALID_INDEX = -1;
  static TableViewCell* create();
  TableViewCell() = default;

  // Forgets the index (the cell is free for reuse).
  void reset() { _idx = INVALID_INDEX; }
  ssize_t getIdx() const { return _idx; }
  void setIdx(ssize_t idx) { _idx = idx; }

 private:
  ssize_t _idx = INVALID_INDEX;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
  virtual Size cellSizeForTable(TableView* table) { return Size::ZERO; }
  virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
  virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
  virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
  virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
  virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
 public:
  enum class VerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP };

  static TableView* create(TableViewDataSource* dataSource, Size size, Node* container = nullptr);

  TableView();
  ~TableView() override;

  bool initWithViewSize(Size size, Node* container = nullptr) override;
  // Its cells in use and recycled, besides the container.

  // Data source and delegate: held while set when they are reference
  // counted.
  TableViewDataSource* getDataSource() { return _dataSource; }
  void setDataSource(TableViewDataSource* source);
  TableViewDelegate* getDelegate() { return _tableViewDelegate; }
  void setDelegate(TableViewDelegate* delegate);

  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

  // Drops every cell and lays the table out again from the data source.
  void reloadData();
  // Asks the data source for the cell at idx again (when it is shown).
  void updateCellAtIndex(ssize_t idx);
  // The data source has a new cell at idx / has lost the cell at idx: the
  // cells after it move and the shown cells follow.
  void insertCellAtIndex(ssize_t idx);
  void removeCellAtIndex(ssize_t idx);
  // A free cell (one that left the view), or null.
  TableViewCell* dequeueCell();
  // The shown cell at idx, or null.
  TableViewCell* cellAtIndex(ssize_t idx);

  void _updateContentSize();

  void scrollViewDidScroll(ScrollView* view) override;
  void scrollViewDidZoom(ScrollView* view) override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  void setDirection(Direction direction) override;

 protected:
  ssize_t cellCount();
  void updateCellPositions();
  Vec2 offsetFromIndex(ssize_t idx);
  ssize_t indexFromOffset(Vec2 offset);
  void moveCellOutOfSight(TableViewCell* cell);
  void setIndexForCell(ssize_t idx, TableViewCell* cell);
  void addCellIfNecessary(TableViewCell* cell);
  // Lays the shown cells out again after the positions changed.
  void placeUsedCells();
  void setTouchedCell(TableViewCell* cell);

  Held<TableViewCell> _touchedCell{this, "touchedCell"};
  VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
  std::set<ssize_t> _indices;
  CountedVector<float> _cellsPositions;
  HeldVector<TableViewCell> _cellsUsed{this, "cellsUsed"};
  HeldVector<TableViewCell> _cellsFreed{this, "cellsFreed"};
  TableViewDataSource* _dataSource = nullptr;
  Held<Ref> _dataSourceRef{this};
  TableViewDelegate* _tableViewDelegate = nullptr;
  Held<Ref> _tableViewDelegateRef{this};
  Direction _oldDirection = Direction::NONE;
  bool _filling = false;
};

}  // namespace extension
NS_CC_END
