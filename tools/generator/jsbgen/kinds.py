"""The kind words of the description language and the C++ types they stand
for. This is the only table of kinds: every type here has one trait
`JsbKind<type>` in manual/host/jsb_generated_support.h (or in the header of
the module that adds it), whose reader and maker the generated natives call.

A line is `word: C++ type`, or `word: C++ type -> engine type` when the
converted value is cast before it is handed to the engine (the char kinds:
the low 8 bits of the value that was read); an engine part with `{}` is an
expression of the value instead (`{}.c_str()`). Optional parts after that:
`=> <result type>` when results are made from another type than parameters
are read into; `with <Trait>` when the kind's reader and maker are a trait
of its own rather than `JsbKind<type>` (two kinds over one C++ type);
`(parameter)` for a kind that is never a result.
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
cstring: std::string -> {}.c_str() => const char*
capacity: ssize_t with JsbCapacityKind
count: size_t
finite: float with JsbFiniteKind
Vec2: cocos2d::Vec2
Vec3: cocos2d::Vec3
Vec2List: std::vector<cocos2d::Vec2> -> {}.data() (parameter)
Size: cocos2d::Size
GridSize: cocos2d::Size with JsbGridSizeKind (parameter)
Rect: cocos2d::Rect
Color3B: cocos2d::Color3B
Color4B: cocos2d::Color4B
RGBA: cocos2d::Color4B with JsbColor4BWithAlphaKind (parameter)
Color4F: cocos2d::Color4F
BlendFunc: cocos2d::BlendFunc
Mat4: cocos2d::Mat4
Acceleration: cocos2d::Acceleration
Quaternion: cocos2d::Quaternion
AffineTransform: cocos2d::AffineTransform
FontDefinition: cocos2d::FontDefinition
ResourceData: cocos2d::ResourceData
NavMeshAgentParam: cocos2d::NavMeshAgentParam (parameter)
OffMeshLinkData: cocos2d::OffMeshLinkData
point: cocos2d::Vec2 with JsbPointKind
UniformRecord: cocos2d::Uniform* with JsbUniformRecordKind
VertexAttribRecord: cocos2d::VertexAttrib* with JsbVertexAttribRecordKind
Value: cocos2d::Value
ValueMap: cocos2d::ValueMap
ValueMapIntKey: cocos2d::ValueMapIntKey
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
text: std::string -> {}.c_str() with JsbGlTextKind (parameter)
AnimationInfo: cocostudio::timeline::AnimationInfo
StringMap: JsbStudioStringMap with JsbStudioStringMapKind
BoneMap: JsbStudioBoneMap with JsbStudioBoneMapKind
IntVector: std::vector<int>
BoneDic: cocostudio::RefMap<cocostudio::Bone*> with JsbArmatureBoneDicKind
AnimationDatas: cocostudio::RefMap<cocostudio::AnimationData*> with JsbArmatureAnimationDatasKind
ArmatureDatas: cocostudio::RefMap<cocostudio::ArmatureData*> with JsbArmatureDataMapKind
glview: JsbGlView (parameter)
glfloats: JsbGlFloats (parameter)
glints: JsbGlInts (parameter)
spSkeleton: spine::spSkeleton* with JsbSpSkeletonKind
spAnimationState: spine::spAnimationState* with JsbSpAnimationStateKind
RigidBodyDes: JsbRigidBodyDes -> &{}.des (parameter)
'''


class ValueKind:
    def __init__(self, word, ctype, cast, parameter_only, result_type=None, trait=None):
        self.word = word
        self.ctype = ctype    # the trait's type: storage of a parameter, maker of a result
        self.cast = cast      # engine type (or `{}` expression) the parameter becomes, or None
        self.parameter_only = parameter_only
        self.result_type = result_type or ctype
        self.trait = trait    # a trait of its own, or None for JsbKind<ctype>

    def reader(self):
        return f'jsb_gen_read<{self.ctype}, {self.trait}>' if self.trait else f'jsb_gen_read<{self.ctype}>'

    def maker(self):
        if self.trait:
            return f'jsb_gen_ret<{self.result_type}, {self.trait}>'
        return f'jsb_gen_ret<{self.result_type}>'

    def engine_value(self, var):
        if not self.cast:
            return var
        if '{}' in self.cast:
            return self.cast.format(var)
        return f'static_cast<{self.cast}>({var})'

    def engine_type(self):
        """The type the engine sees (relay signatures)."""
        return self.cast if self.cast and '{}' not in self.cast else self.ctype


def _load(text):
    kinds = {}
    for line in text.strip().split('\n'):
        line = line.strip()
        parameter_only = line.endswith('(parameter)')
        if parameter_only:
            line = line[:-len('(parameter)')].strip()
        line, _, trait = line.partition(' with ')
        line, _, result_type = line.partition('=>')
        word, _, rest = line.partition(':')
        ctype, _, cast = rest.partition('->')
        kinds[word.strip()] = ValueKind(word.strip(), ctype.strip(), cast.strip() or None, parameter_only,
                                        result_type.strip() or None, trait.strip() or None)
    return kinds


KINDS = _load(TABLE)
