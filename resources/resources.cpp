// Anchor of the resource library: the pictures themselves are added by qt_add_resources.
namespace vivivodod::resources {
int anchor = 0;
}
