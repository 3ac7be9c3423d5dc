// Nodes that a node keeps besides its child lists, without walking them: a
// layer multiplex's layers, a toggle's sub-items, a list view's item model,
// a rich text's custom nodes, a progress timer's or render texture's sprite.
// Whatever would make such a part hold its own holder (through child lists,
// stencils, targets and parts, at any depth) is refused with one line, from
// either side: the holder taking the part, or the holder going under the
// part. So no such loop keeps dropped nodes alive. (Stencils and grid
// targets: tests/script/clip_parallax_progress.js.)

const white = { r: 255, g: 255, b: 255 };
const PART = (what) => new RegExp(`^${what}: a node cannot be added into a layer, sub-item, item model, custom node, label, image or sprite that it holds$`);
const MULTIPLEX = /^LayerMultiplex::addLayer: a layer multiplex cannot hold itself or a layer that holds it$/;
const TOGGLE = /^MenuItemToggle: a toggle cannot have itself or a node that holds it as a sub-item$/;
const MODEL = /^ListView::setItemModel: a list view cannot have itself or a node that holds it as its item model$/;
const RICH = /^RichText: a custom element cannot show the rich text itself or a node that holds it$/;
const ELEMENT = /^RichElementCustomNode::init: a custom element cannot show a rich text that keeps it or a node that holds one$/;
const TIMER = /^ProgressTimer::setSprite: a progress timer cannot show a sprite that holds it$/;
const RENDER = /^RenderTexture::setSprite: a render texture cannot show a sprite that holds it$/;
const sprite = () => new cc.Sprite("images/quad.png");
const customNode = (node) => ccui.RichElementCustomNode.create(1, white, 255, node);
const isTrue = (value) => value === true;

loggedCases([
  // The holder under its part.
  ["addChild: a layer multiplex into one of its layers", () => {
    const layer = new cc.Layer(), multiplex = new cc.LayerMultiplex(new cc.Layer(), layer);
    layer.addChild(multiplex);
    return multiplex.getParent() === null && layer.getChildrenCount() === 0;
  }, isTrue, PART("Node::addChild")],
  ["addChild: a toggle's menu into a sub-item it does not show", () => {
    const item = new cc.MenuItemFont("b"), toggle = new cc.MenuItemToggle(new cc.MenuItemFont("a"), item);
    const menu = cc.Menu._create(toggle);
    item.addChild(menu);
    return menu.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  ["addChild: a list view deep into its item model", () => {
    const list = new ccui.ListView(), model = new ccui.Layout(), inside = new cc.Node();
    model.addChild(inside);
    list.setItemModel(model);
    const holder = new cc.Node();
    holder.addChild(list);
    inside.addChild(holder);
    return holder.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  ["addChild: a rich text into its custom node before it is laid out", () => {
    const text = new ccui.RichText(), node = new cc.Node();
    text.pushBackElement(customNode(node));
    node.addChild(text);
    return text.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  ["addChild: a progress timer into its sprite", () => {
    const image = sprite(), timer = new cc.ProgressTimer(image);
    image.addChild(timer);
    return timer.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  ["addChild: a render texture into its sprite", () => {
    const texture = new cc.RenderTexture(8, 8);
    texture.getSprite().addChild(texture);
    return texture.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  ["addProtectedChild: a progress timer into its sprite's protected node", () => {
    const holder = new cc.ProtectedNode(), image = sprite(), timer = new cc.ProgressTimer(image);
    image.addChild(holder);
    holder.addProtectedChild(timer, 0, 7);
    return holder.getProtectedChildByTag(7) === null;
  }, isTrue, PART("ProtectedNode::addProtectedChild")],
  ["a control's part: a progress timer whose sprite holds the control", () => {
    const button = cc.ControlButton.create("Go", "Arial", 12), image = sprite(), timer = new cc.ProgressTimer(image);
    image.addChild(button);
    button.setTitleLabelForState(timer, 2);
    return button.getTitleLabelForState(2) !== timer;
  }, isTrue, PART("Node::takeChild")],
  ["addChild: a clipping node through its stencil, a progress timer's sprite in between", () => {
    const image = sprite(), timer = new cc.ProgressTimer(image), clip = cc.ClippingNode.create(timer);
    image.addChild(clip);
    return clip.getParent() === null;
  }, isTrue, PART("Node::addChild")],
  // The part holding its holder already.
  ["addLayer: a layer that holds the multiplex", () => {
    const layer = new cc.Layer(), multiplex = new cc.LayerMultiplex(new cc.Layer());
    layer.addChild(multiplex);
    multiplex.addLayer(layer);
    return multiplex.getParent() === layer;
  }, isTrue, MULTIPLEX],
  ["addLayer: a layer that holds the multiplex through a list view's item model", () => {
    const multiplex = new cc.LayerMultiplex(new cc.Layer()), list = new ccui.ListView(), model = new ccui.Layout();
    model.addChild(multiplex);
    list.setItemModel(model);
    const layer = new cc.Layer();
    layer.addChild(list);
    multiplex.addLayer(layer);
    return layer.getParent() === null;
  }, isTrue, MULTIPLEX],
  ["addSubItem: an item that holds the toggle's menu", () => {
    const toggle = new cc.MenuItemToggle(new cc.MenuItemFont("a")), item = new cc.MenuItemFont("b");
    item.addChild(cc.Menu._create(toggle));
    toggle.addSubItem(item);
    toggle.setSelectedIndex(1);
    return toggle.getSelectedIndex() === 0;
  }, isTrue, TOGGLE],
  ["setItemModel: a widget that holds the list view", () => {
    const list = new ccui.ListView(), model = new ccui.Layout();
    model.addChild(list);
    list.setItemModel(model);
    list.pushBackDefaultItem();
    return list.getItems().length === 0;
  }, isTrue, MODEL],
  ["setItemModel: the list view itself", () => {
    const list = new ccui.ListView();
    list.setItemModel(list);
    list.pushBackDefaultItem();
    return list.getItems().length === 0;
  }, isTrue, MODEL],
  ["pushBackElement: a custom node that holds the rich text through a toggle's sub-item", () => {
    const text = new ccui.RichText(), item = new cc.MenuItemFont("b");
    item.addChild(text);
    const node = new cc.Node();
    node.addChild(cc.Menu._create(new cc.MenuItemToggle(new cc.MenuItemFont("a"), item)));
    text.pushBackElement(customNode(node));
    text.formatText();
    return node.getParent() === null;
  }, isTrue, RICH],
  ["RichElementCustomNode init: a node that holds a rich text keeping the element", () => {
    const text = new ccui.RichText(), element = customNode(new cc.Node()), holder = new cc.Node();
    text.pushBackElement(element);
    holder.addChild(text);
    return element.init(1, white, 255, holder) === false;
  }, isTrue, ELEMENT],
  ["setSprite: a sprite that holds the progress timer", () => {
    const image = sprite(), timer = new cc.ProgressTimer(sprite());
    image.addChild(timer);
    timer.setSprite(image);
    return timer.getSprite() !== image;
  }, isTrue, TIMER],
  ["setSprite: a sprite that holds the render texture", () => {
    const image = sprite(), texture = new cc.RenderTexture(8, 8);
    image.addChild(texture);
    texture.setSprite(image);
    return texture.getSprite() !== image;
  }, isTrue, RENDER],
  // What closes no loop.
  ["a multiplex shows its layers as children, and goes into a layer it let go of", () => {
    const first = new cc.Layer(), second = new cc.Layer(), multiplex = new cc.LayerMultiplex(first, second);
    multiplex.switchToAndReleaseMe(1);
    first.addChild(multiplex);
    return second.getParent() === multiplex && multiplex.getParent() === first;
  }, isTrue, null],
  ["a toggle's menu into an item that is no longer its sub-item", () => {
    const item = new cc.MenuItemFont("b"), toggle = new cc.MenuItemToggle(new cc.MenuItemFont("a"), item);
    const menu = cc.Menu._create(toggle);
    toggle.setSubItems([new cc.MenuItemFont("c")]);
    item.addChild(menu);
    return menu.getParent() === item;
  }, isTrue, null],
  ["a list view into the model it had before", () => {
    const list = new ccui.ListView(), old = new ccui.Layout();
    list.setItemModel(old);
    list.setItemModel(new ccui.Layout());
    old.addChild(list);
    list.pushBackDefaultItem();
    return list.getParent() === old && list.getItems().length === 1;
  }, isTrue, null],
  ["a rich text lays its custom node out, and goes into a node its element showed before", () => {
    const text = new ccui.RichText(), old = new cc.Node(), element = customNode(old);
    text.pushBackElement(element);
    text.formatText();
    const shown = old.getParent() !== null;
    element.init(1, white, 255, new cc.Node());
    text.removeElement(0);
    old.removeFromParent();
    old.addChild(text);
    return shown && text.getParent() === old;
  }, isTrue, null],
  ["a progress timer beside its sprite, and in a sprite it showed before", () => {
    const image = sprite(), old = sprite(), timer = new cc.ProgressTimer(old), holder = new cc.Node();
    holder.addChild(image);
    holder.addChild(timer);
    timer.setSprite(image);
    timer.removeFromParent();
    old.addChild(timer);
    return timer.getParent() === old && timer.getSprite() === image;
  }, isTrue, null],
]);
