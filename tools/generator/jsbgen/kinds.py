"""The kind words of the description language and the C++ types they stand
for. This is the only table of kinds: every type here has one trait
`JsbKind<type>` in manual/host/jsb_generated_support.h (or in the header of
the module that adds it), whose reader and maker the generated natives call.

A line is `word: C++ type`, or `word: C++ type -> engine type` when the
converted value is cast before it is handed to the engine (the char kinds:
the low 8 bits of the value that was read).
"""

TABLE = '''
bool: bool
float: float
double: double
int: int32_t
uint: uint32_t
ushort: uint16_t
uchar: uint16_t -> unsigned char
char: int32_t -> char
ssize: ssize_t
long: long
string: std::string
Vec2: cocos2d::Vec2
Vec3: cocos2d::Vec3
Size: cocos2d::Size
Rect: cocos2d::Rect
Color3B: cocos2d::Color3B
Color4B: cocos2d::Color4B
Color4F: cocos2d::Color4F
BlendFunc: cocos2d::BlendFunc
Mat4: cocos2d::Mat4
Acceleration: cocos2d::Acceleration
Quaternion: cocos2d::Quaternion
AffineTransform: cocos2d::AffineTransform
FontDefinition: cocos2d::FontDefinition
Value: cocos2d::Value
ValueMap: cocos2d::ValueMap
ValueVector: cocos2d::ValueVector
StringVector: std::vector<std::string>
cpfloat: JsbCpFloat -> cpFloat
cpbool: JsbCpBool -> cpBool
cpVect: cpVect
cpBB: cpBB
cpTransform: cpTransform
cpShapeFilter: cpShapeFilter
hSpace: JsbCpSpaceHandle -> cpSpace*
hBody: JsbCpBodyHandle -> cpBody*
hShape: JsbCpShapeHandle -> cpShape*
hCircle: JsbCpCircleHandle -> cpShape*
hSegment: JsbCpSegmentHandle -> cpShape*
hPoly: JsbCpPolyHandle -> cpShape*
hConstraint: JsbCpConstraintHandle -> cpConstraint*
hPin: JsbCpPinHandle -> cpConstraint*
hSlide: JsbCpSlideHandle -> cpConstraint*
hPivot: JsbCpPivotHandle -> cpConstraint*
hGroove: JsbCpGrooveHandle -> cpConstraint*
hDampedSpring: JsbCpDampedSpringHandle -> cpConstraint*
hDampedRotary: JsbCpDampedRotaryHandle -> cpConstraint*
hRotaryLimit: JsbCpRotaryLimitHandle -> cpConstraint*
hRatchet: JsbCpRatchetHandle -> cpConstraint*
hGear: JsbCpGearHandle -> cpConstraint*
hMotor: JsbCpMotorHandle -> cpConstraint*
hArbiter: JsbCpArbiterHandle -> cpArbiter*
'''


class ValueKind:
    def __init__(self, word, ctype, cast):
        self.word = word
        self.ctype = ctype    # the trait's type: storage of a parameter, maker of a result
        self.cast = cast      # engine type the parameter is cast to, or None


def _load(text):
    kinds = {}
    for line in text.strip().split('\n'):
        word, _, rest = line.partition(':')
        ctype, _, cast = rest.partition('->')
        kinds[word.strip()] = ValueKind(word.strip(), ctype.strip(), cast.strip() or None)
    return kinds


KINDS = _load(TABLE)
