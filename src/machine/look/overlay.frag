// The picture as it is, its transparent pixels blended over what is drawn already.
uniform sampler2D picture;

in vec2 at;
out vec4 colour;

void main() { colour = texture(picture, at); }
