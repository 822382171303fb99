// The features and the shell live in this library; the program links it.
namespace bexlora {
const char* appLibraryName() { return "bexlora_app"; }
}  // namespace bexlora
