// Bytes to and from hexadecimal.
export const bytes = (hex) => new Uint8Array((hex.match(/../g) || []).map((h) => parseInt(h, 16)));
export const hex = (b) => Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
